#pragma once
// Mob picking automation of one variant, a feature of it: its switches and its step, which
// waits while route travel runs.
#include "automation/AutoXmap.h"
#include "game/Feature.h"

namespace kvo {

class PickMob final : public Feature {
 public:
  explicit PickMob(const AutoXmap& autoXmap) : autoXmap_(autoXmap) {}

  std::string_view name() const override { return "PickMob"; }
  void step() override {
    if (!autoXmap_.IsXmapRunning) Update();
  }

  bool tanSat = false;    // massacre of monsters
  bool tsPlayer = false;  // massacre of players
  // The picking step.
  void Update() {}

 private:
  const AutoXmap& autoXmap_;
};

}  // namespace kvo

#pragma once
// Mob picking automation of one variant, a feature of it: the switches and lists the hub's
// menus and hotkeys change, and its step, which waits while route travel runs.
#include <cstdint>
#include <vector>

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

  bool tanSat = false;       // massacre of monsters
  bool tsPlayer = false;     // massacre of players
  bool neSieuQuai = false;   // keep away from super monsters
  bool vuotDiaHinh = true;   // cross the terrain on the way to a target
  bool telePem = true;       // jump to the target instead of walking
  // The go-back point and its switch.
  bool isGoBack = false;
  int32_t mapGoback = 0, zoneGoback = 0, xGoback = 0, yGoback = 0;
  // Monster templates the massacre may attack; empty allows all.
  std::vector<int32_t> TypeMobsTanSat;
  bool IsAutoPickItems = true;  // pick up ground items
  bool IsPickItemsAll = true;   // also those of other players
  bool IsPickItemsDis = false;  // at any distance
  // The picking step.
  void Update() {}

 private:
  const AutoXmap& autoXmap_;
};

}  // namespace kvo

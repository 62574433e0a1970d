#pragma once
// Mob picking automation of one variant, a feature of it: the switches and lists the hub's
// menus and hotkeys change (HuntSettings), and its step, which waits while route travel runs
// and takes one turn of the picking (PickMobController) over the game it is attached to.
#include <cstdint>
#include <memory>
#include <vector>

#include "automation/AutoXmap.h"
#include "automation/PickMobController.h"
#include "game/Feature.h"

namespace kvo {

class PickMob final : public Feature, public HuntSettings {
 public:
  explicit PickMob(const AutoXmap& autoXmap) : autoXmap_(autoXmap) {}

  std::string_view name() const override { return "PickMob"; }
  void step() override {
    if (!autoXmap_.IsXmapRunning) Update();
  }

  // The go-back point and its switch.
  bool isGoBack = false;
  int32_t mapGoback = 0, zoneGoback = 0, xGoback = 0, yGoback = 0;
  // The game the picking plays (set once the variant's fight exists).
  void attach(HuntGame& game) { controller_ = std::make_unique<PickMobController>(*this, game); }
  PickMobController* controller() { return controller_.get(); }
  // The picking step.
  void Update() {
    if (controller_) controller_->Update();
  }
  // "hunting": the massacre switches and list, the pick-up modes and the go-back point.
  void dumpState(nlohmann::json& out) const override;

 private:
  const AutoXmap& autoXmap_;
  std::unique_ptr<PickMobController> controller_;
};

}  // namespace kvo

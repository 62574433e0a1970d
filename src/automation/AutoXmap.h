#pragma once
// Route travel of one variant, a feature of it: the switches the transport list and capsule
// use share. Its step runs from the hub's scheduler (ModFunc).
#include "game/Feature.h"

namespace kvo {

struct ServerUi;

class AutoXmap final : public Feature {
 public:
  explicit AutoXmap(ServerUi& ui) : ui_(ui) {}

  std::string_view name() const override { return "AutoXmap"; }
  // The transport list (-91) goes to the travel panel.
  bool onEvent(const GameEvent& event) override;

  // False while travel itself used a capsule: the next transport list is swallowed.
  bool IsShowPanelMapTrans = true;
  bool IsMapTransAsXmap = false;
  // A journey is under way (mob picking waits meanwhile).
  bool IsXmapRunning = false;
  // Route travel's step.
  void Update() {}

  // The server's transport list has been stored (mapNames, planetNames).
  void ShowPanelMapTrans();

 private:
  ServerUi& ui_;
};

}  // namespace kvo

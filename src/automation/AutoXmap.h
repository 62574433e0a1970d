#pragma once
// Route travel of one variant, a feature of it: the switches the transport list and capsule
// use share, and what the hub reaches travel by (the destination menu, the journeys, manual
// travel, the information line). Its step runs from the hub's scheduler (ModFunc).
#include <cstdint>
#include <string>

#include "automation/NotBuiltYet.h"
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
  // A line for the information line, before the hub's own reactions.
  void Info(const std::string& /*text*/) {}
  // The destination menu of the hub's "Bản đồ".
  void ShowXmapMenu() { notBuiltYet_("Route travel's destination menu"); }
  // A journey to that map.
  void StartRunToMapId(int32_t /*idMap*/) { notBuiltYet_("Route travel"); }
  // Manual travel to the left, centre or right exit of the map.
  void LoadMapLeft() { notBuiltYet_("Manual travel"); }
  void LoadMapCenter() { notBuiltYet_("Manual travel"); }
  void LoadMapRight() { notBuiltYet_("Manual travel"); }

 private:
  ServerUi& ui_;
  NotBuiltYet notBuiltYet_;
};

}  // namespace kvo

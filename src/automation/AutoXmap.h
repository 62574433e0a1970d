#pragma once
// Route travel of one variant, a feature of it: the travel switches, the journey
// (XmapController) and manual travel (ManualXmap) over the variant's game, the destination
// menu and the transport panel, the information line's reactions and the state dump's
// "travel". Its step runs from the hub's scheduler (ModFunc).
#include <cstdint>
#include <string>
#include <vector>

#include "automation/ManualXmap.h"
#include "automation/XmapController.h"
#include "automation/XmapData.h"
#include "automation/XmapSwitches.h"
#include "automation/XmapVariantGame.h"
#include "game/Feature.h"

namespace kvo {

class AutoXmap final : public Feature, public XmapSwitches {
 public:
  static constexpr const char* CANNOT_GO_YET = "Bạn chưa thể đến khu vực này";
  // The menu action that lists a group's destinations.
  static constexpr int32_t ACTION_SHOW_GROUP = 1;

  explicit AutoXmap(TravelParts parts);

  std::string_view name() const override { return "AutoXmap"; }
  // The transport list (-91) goes to the travel panel.
  bool onEvent(const GameEvent& event) override;
  void dumpState(nlohmann::json& out) const override;

  // One frame: a step of the graph build while it runs, then the journey's.
  void Update();
  // A line of the information line: some end the journey.
  void Info(const std::string& text);
  // The player picked entry `selected` of the transport panel.
  void SelectMapTrans(int selected);
  // The server's transport list has been stored (mapNames, planetNames).
  void ShowPanelMapTrans();

  // The destination menu: one entry per travel group.
  void ShowXmapMenu();
  void perform(int32_t idAction, const std::vector<int>& p);
  // The transport panel listing these maps as "name [id]".
  void ShowPanelXmap(const std::vector<int>& idMaps);

  void StartRunToMapId(int32_t idMap) { controller_.StartRunToMapId(idMap); }
  void FinishXmap() { controller_.FinishXmap(); }
  void LoadMapLeft() { manual_.LoadMapLeft(); }
  void LoadMapCenter() { manual_.LoadMapCenter(); }
  void LoadMapRight() { manual_.LoadMapRight(); }

  XmapController& controller() { return controller_; }
  const XmapController& controller() const { return controller_; }
  XmapData& data() { return data_; }

 private:
  // The transport panel's entries as a menu: choosing one is SelectMapTrans.
  void ShowTransportPanel(const std::string& title);

  TravelParts parts_;
  XmapVariantGame game_;
  XmapData data_;
  XmapController controller_;
  ManualXmap manual_;
};

}  // namespace kvo

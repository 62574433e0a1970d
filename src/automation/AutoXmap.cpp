/*
 * Lets the player pick a destination map and drives the journey there. Two kinds of list share
 * world.mapNames and one panel: the server's transport list, where a pick sends the row's index
 * back, and travel's own list of a group's maps, where a pick starts a journey. IsMapTransAsXmap
 * records which kind is showing, so it must be set before the panel opens. Update() advances the
 * graph load and the journey, and Info() ends the journey on certain server texts.
 */
#include "automation/AutoXmap.h"

#include <nlohmann/json.hpp>

#include "automation/TextMatch.h"
#include "game/GameUi.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "world/World.h"

namespace kvo {
namespace {

constexpr std::string_view PROTECTION = "chức năng bảo vệ";
constexpr std::string_view CANCELLED = "đã hủy xmap";
const char* const PANEL_TRANSPORT = "mapTrans";
const char* const MENU_TITLE = "Bản đồ";

}  // namespace

AutoXmap::AutoXmap(TravelParts parts)
    : parts_(parts),
      game_(std::move(parts), *this),
      controller_(game_, data_, *this),
      manual_(game_, data_) {}

bool AutoXmap::onEvent(const GameEvent& event) {
  if (std::holds_alternative<event::MapTransportList>(event)) ShowPanelMapTrans();
  return false;
}

// The load step comes first, so the journey's step in the same frame sees its result.
void AutoXmap::Update() {
  if (data_.IsLoading) data_.Update(game_);
  if (IsXmapRunning) controller_.Update();
}

void AutoXmap::Info(const std::string& text) {
  // Needs the exact text and is checked before IsXmapRunning, so it calls FinishXmap even when no
  // journey runs. The two texts below may stand anywhere in the line, in either case.
  if (text == CANNOT_GO_YET) {
    controller_.FinishXmap();
    return;
  }
  if (!IsXmapRunning) return;
  if (containsIgnoreCase(text, PROTECTION) || containsIgnoreCase(text, CANCELLED)) controller_.FinishXmap();
}

void AutoXmap::SelectMapTrans(int selected) {
  const auto& names = parts_.world.mapNames;
  if (selected < 0 || static_cast<size_t>(selected) >= names.size()) return;
  if (IsMapTransAsXmap) {
    game_.hideInfoDlg();
    // The rows were written by ShowPanelXmap as "name [id]", so the map id is read back from the
    // row's text. A negative id starts nothing.
    const int id = XmapData::GetIdMapFromPanelXmap(names[static_cast<size_t>(selected)]);
    if (id >= 0) StartRunToMapId(id);
    return;
  }
  controller_.SaveIdMapCapsuleReturn();
  parts_.service.requestMapSelect(selected);
}

void AutoXmap::ShowPanelMapTrans() {
  // A false flag means travel itself asked for this list: the flag is raised as the answer and no
  // panel opens. When it is already true, the player gets the panel.
  if (!IsShowPanelMapTrans) {
    // The list answers travel's own capsule: tell the graph build it has arrived.
    IsShowPanelMapTrans = true;
    return;
  }
  IsMapTransAsXmap = false;
  ShowTransportPanel("");
}

void AutoXmap::ShowXmapMenu() {
  data_.LoadGroupMapsFromFile(game_.gender());
  GameMenu menu;
  menu.title = MENU_TITLE;
  // Each entry keeps its own copy of the ids, so it stays valid if GroupMaps is loaded again while
  // the menu is open.
  for (const GroupMap& group : data_.GroupMaps)
    menu.entries.push_back({group.NameGroup, false, [this, ids = group.IdMaps] { perform(ACTION_SHOW_GROUP, ids); }});
  parts_.gameUi.showMenu(std::move(menu));
}

void AutoXmap::perform(int32_t idAction, const std::vector<int>& p) {
  if (idAction == ACTION_SHOW_GROUP) ShowPanelXmap(p);
}

void AutoXmap::ShowPanelXmap(const std::vector<int>& idMaps) {
  IsMapTransAsXmap = true;
  auto& names = parts_.world.mapNames;
  auto& planets = parts_.world.planetNames;
  names.clear();
  planets.clear();
  for (const int id : idMaps) {
    names.push_back(data_.GetMapName(id, game_) + " [" + std::to_string(id) + "]");
    // An empty planet name per map keeps the two lists the same length.
    planets.emplace_back();
  }
  ShowTransportPanel(MENU_TITLE);
}

void AutoXmap::ShowTransportPanel(const std::string& title) {
  parts_.ui.panel = PANEL_TRANSPORT;
  GameMenu menu;
  menu.title = title;
  const auto& names = parts_.world.mapNames;
  // The entry holds the row index, not the name; SelectMapTrans checks it against mapNames as they
  // are when the pick is made.
  for (size_t i = 0; i < names.size(); ++i)
    menu.entries.push_back({names[i], false, [this, i] { SelectMapTrans(static_cast<int>(i)); }});
  parts_.gameUi.showMenu(std::move(menu));
}

void AutoXmap::dumpState(nlohmann::json& out) const {
  const XmapController& c = controller_;
  out["travel"] = {{"running", IsXmapRunning},
                   {"destination", c.IdMapEnd},
                   {"route", c.WayXmap ? nlohmann::json(*c.WayXmap) : nlohmann::json()},
                   {"index", c.IndexWay}};
}

}  // namespace kvo

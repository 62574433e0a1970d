/*
 * Adds the map, its exits and its NPCs to the fake of the graph build, so that a whole journey can
 * run against plain fields. Queries answer from what the test has set, and actions become lines in
 * did, in the order they were made. Nothing moves by itself: after a "moveTo" or a "changeMap" the
 * test sets the new state before the next step. take() hands over the lines and empties the list,
 * so each check sees only the steps since the one before.
 */
#pragma once
// The game around a journey, as plain fields a test sets, with what travel did written down
// as lines ("moveTo 15 240", "confirmMenu 67 3", ...).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "automation/XmapTravel.h"
#include "automation/support/FakeXmapGame.h"

namespace kvo::test {

struct FakeXmapTravel : FakeXmapGameOf<XmapTravel> {
  int width = 720;
  std::vector<TravelExit> mapExits;
  // Looked up by the exact pair, with no rounding to a tile, so a test must enter the same
  // coordinates that travel will ask about.
  std::set<std::pair<int, int>> ground;  // (x, y) of ground tiles
  bool myChar = true;
  bool nextMapOk = true;
  bool enterOnline = false, enterOffline = false;
  std::set<int> npcs;  // templates on the map
  // Separate from npcs: an NPC placed here is not reported by npcInMap unless its id is entered
  // there as well.
  std::map<int, TravelPoint> npcPlaces;
  std::vector<std::string> captions;  // of the menu of NPC menuNpc
  int menuNpc = -1;
  std::vector<std::string> did;

  int mapWidth() const override { return width; }
  std::vector<TravelExit> exits() const override { return mapExits; }
  bool isGround(int x, int y) const override { return ground.count({x, y}) > 0; }
  bool hasMyChar() const override { return myChar; }
  bool canNextMap() const override { return nextMapOk; }
  bool inEnterOnlinePoint() const override { return enterOnline; }
  bool inEnterOfflinePoint() const override { return enterOffline; }
  bool npcInMap(int npc) const override { return npcs.count(npc) > 0; }
  std::optional<TravelPoint> focusNpcOfTemplates(int lo, int hi) override {
    // The map is ordered by id, so with several NPCs in the range, both ends included, the lowest
    // id wins. When none fits, no line is logged.
    for (const auto& [id, at] : npcPlaces)
      if (id >= lo && id <= hi) {
        log("focus " + std::to_string(id));
        return at;
      }
    return std::nullopt;
  }
  std::vector<std::string> menuCaptions(int npcId) const override {
    return npcId == menuNpc ? captions : std::vector<std::string>{};
  }

  void moveTo(int x, int y) override { log("moveTo " + std::to_string(x) + " " + std::to_string(y)); }
  void gotoNpc(int npc) override { log("gotoNpc " + std::to_string(npc)); }
  void performExitCommand(size_t exit) override { log("exitCommand " + std::to_string(exit)); }
  void requestChangeMap(bool offline) override { log(offline ? "changeMap offline" : "changeMap"); }
  void openMenu(int npc) override { log("openMenu " + std::to_string(npc)); }
  void confirmMenu(int npc, int select) override {
    log("confirmMenu " + std::to_string(npc) + " " + std::to_string(select));
  }
  void requestMapSelect(int index) override { log("mapSelect " + std::to_string(index)); }
  void returnTownFromDead() override { log("returnTown"); }
  void showDialog(const std::string& text) override { log("dialog " + text); }
  void hideInfoDlg() override { log("hideInfoDlg"); }
  void hidePanel() override { log("hidePanel"); }
  // Counted apart from did, so closing a menu does not show up among the lines a test compares.
  void closeMenu() override { ++menusClosed; }
  int menusClosed = 0;

  void log(std::string line) { did.push_back(std::move(line)); }
  // What was done since the last call.
  std::vector<std::string> take() { return std::exchange(did, {}); }
};

// An exit labelled with a map's name.
inline TravelExit exitTo(int minX, int maxX, std::string text, int maxY = 240, bool offline = false) {
  // The exit is 48 high, so with the default maxY of 240 it spans y 192 to 240.
  return TravelExit{minX, maxY - 48, maxX, maxY, offline, std::move(text), true};
}

}  // namespace kvo::test

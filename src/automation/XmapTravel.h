#pragma once
// What route travel and manual travel read from the game and do in it, on top of what the
// graph build needs: the current map's exits and ground, the character's standing, the NPCs
// and the menu now open, the position moves and the requests that cross a link. Route travel
// implements it over its variant; the journey logic itself stays free of the variant.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/XmapGame.h"

namespace kvo {

// An exit of the current map as travel sees it (a waypoint of TileMap.vGo, in order).
struct TravelExit {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool isOffline = false;
  std::string text;  // the label's lines joined with one space, trimmed
  bool hasCommand = false;  // the label has the stock enter action
};

struct TravelPoint {
  int x = 0, y = 0;
};

class XmapTravel : public XmapGame {
 public:
  // ---- the map and the character ----
  virtual int mapWidth() const = 0;  // TileMap.pxw
  virtual std::vector<TravelExit> exits() const = 0;
  virtual bool isGround(int x, int y) const = 0;  // the tile there carries the ground flag
  virtual bool hasMyChar() const = 0;
  // No map change or map load is under way and messages are read.
  virtual bool canNextMap() const = 0;
  // The character stands in an entrance opened by request, or one it enters alone.
  virtual bool inEnterOnlinePoint() const = 0;
  virtual bool inEnterOfflinePoint() const = 0;
  virtual bool npcInMap(int npcTemplateId) const = 0;
  // The first NPC of the map whose template lies in [lo, hi] becomes the focus; its place.
  virtual std::optional<TravelPoint> focusNpcOfTemplates(int lo, int hi) = 0;
  // The captions of that NPC's menu, in order (empty when it has sent none).
  virtual std::vector<std::string> menuCaptions(int npcId) const = 0;

  // ---- what travel does ----
  // Puts the character at (x, y) and reports the position.
  virtual void moveTo(int x, int y) = 0;
  virtual void gotoNpc(int npcTemplateId) = 0;
  // The stock enter action of the exit's label (index into exits()).
  virtual void performExitCommand(size_t exit) = 0;
  // Asks to leave through the exit the character stands in: locks the keys, forgets the
  // held and pressed keys and the pointer, and sends the request (offline: the entrance of
  // one's own).
  virtual void requestChangeMap(bool offline) = 0;
  virtual void openMenu(int npcId) = 0;
  virtual void confirmMenu(int npcId, int select) = 0;
  virtual void requestMapSelect(int index) = 0;
  virtual void returnTownFromDead() = 0;
  virtual void showDialog(const std::string& text) = 0;
  virtual void hideInfoDlg() = 0;
  virtual void hidePanel() = 0;
  // The menu on the screen goes (an NPC's menu a hop opened follows the character otherwise).
  virtual void closeMenu() = 0;
};

}  // namespace kvo

#pragma once
// An exit of the current map: a rectangle that takes the character to another map, with a
// name label over it. Exits that this client must not offer are never created. What a tap on
// the label or an arrival at the exit does is the game layer's (Actions::useExit).
#include <cstdint>
#include <memory>
#include <string>

namespace kvo {

class TileMap;
class PopUp;
class PopUpList;

class Waypoint : public std::enable_shared_from_this<Waypoint> {
 public:
  static constexpr int32_t ACTION_WALK = 1;  // walk to the exit
  static constexpr int32_t ACTION_GO = 2;    // go through it

  // Builds the exit, labels it and files both into the map (TileMap::vGo, the label list);
  // null when this client drops it (edge exits of maps 21-23, other races' home exits, low
  // exits of in-air maps). `gender` is the own character's race.
  static std::shared_ptr<Waypoint> create(TileMap& tm, PopUpList& popUps, int32_t gender,
                                          int16_t minX, int16_t minY, int16_t maxX, int16_t maxY,
                                          bool isEnter, bool isOffline, const std::string& name);

  Waypoint(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY, bool isEnter, bool isOffline);

  int16_t minX, minY, maxX, maxY;
  bool isEnter, isOffline;
  std::shared_ptr<PopUp> popup;

  bool contains(int32_t x, int32_t y) const {
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
  }
  int32_t centerX() const { return (minX + maxX) / 2; }
  // Where a walk to the exit (its label's walk action) ends: halfway down a tall exit, else
  // on its bottom.
  int32_t walkY() const { return minY + 24 < maxY ? (minY + maxY) / 2 : maxY; }

 private:
  bool isDropped(const TileMap& tm, int32_t gender) const;
  void addLabel(const TileMap& tm, PopUpList& popUps, const std::string& name);
};

}  // namespace kvo

#pragma once
// An exit of the current map: a rectangle that takes the character to another map, with a
// name label over it. Exits that this client must not offer are never created.
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/IActionListener.h"

namespace kvo {

class Main;
class PopUp;
class Command;

class Waypoint : public IActionListener, public std::enable_shared_from_this<Waypoint> {
 public:
  static constexpr int32_t ACTION_WALK = 1;  // walk to the exit
  static constexpr int32_t ACTION_GO = 2;    // go through it

  // Builds the exit, labels it and files it into TileMap::vGo; null when this client drops
  // it (edge exits of maps 21-23, other races' home exits, low exits of in-air maps).
  static std::shared_ptr<Waypoint> create(Main& main, int16_t minX, int16_t minY, int16_t maxX,
                                          int16_t maxY, bool isEnter, bool isOffline,
                                          const std::string& name);

  Waypoint(Main& main, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY, bool isEnter,
           bool isOffline);

  int16_t minX, minY, maxX, maxY;
  bool isEnter, isOffline;
  std::shared_ptr<PopUp> popup;

  bool contains(int32_t x, int32_t y) const {
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
  }
  void perform(int32_t idAction, const std::any& p) override;

 private:
  std::shared_ptr<Command> makeCommand(int32_t action);
  bool isDropped() const;
  void addLabel(const std::string& name);
  void walkTo(int32_t x, int32_t y);
  void goThrough();

  Main& main_;
};

}  // namespace kvo

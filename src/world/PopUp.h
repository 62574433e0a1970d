#pragma once
// A name label drawn over something on the map (an exit's name); tapping it uses the exit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/MyVector.h"

namespace kvo {

class Waypoint;

// A part of the map in map pixels: the view of the game screen.
struct MapView {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

class PopUp {
 public:
  PopUp(const std::string& text, int x, int y);

  std::vector<std::string> says;  // text lines
  int32_t cx = 0, cy = 0;
  bool isWayPoint = false;
  // The exit it names and what a tap does there (Waypoint::ACTION_WALK or ACTION_GO); the
  // exit is gone once the map changed.
  std::weak_ptr<Waypoint> waypoint;
  int32_t action = 0;
  bool isPaint = true;
  bool isHide = false;
};

// The labels of one variant's current map, in the order they were added.
class PopUpList {
 public:
  MyVector<std::shared_ptr<PopUp>> vPopups;
  void addPopUp(std::shared_ptr<PopUp> popup) { vPopups.addElement(std::move(popup)); }
  // Marks the labels inside the view (x, y, w, h in map pixels, with a margin) as drawn.
  // Also run before the entrance checks, so a variant that is not drawing (in the
  // background) still judges its labels the same way.
  void updateVisibility(const MapView& view);
};

}  // namespace kvo

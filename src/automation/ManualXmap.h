#pragma once
// Manual travel of one variant: on a key or an on-screen button the character is put at the
// left, centre or right exit of the current map and, where the exit needs it, the map change
// is asked for. Runs on the frame thread.
#include <cstdint>
#include <optional>

namespace kvo {

class XmapData;
class XmapTravel;
struct TravelExit;

class ManualXmap {
 public:
  enum Position : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
  // Presses closer together than this move once.
  static constexpr int64_t THROTTLE_MS = 1000;

  ManualXmap(XmapTravel& game, const XmapData& data) : game_(game), data_(data) {}

  void LoadMapLeft() { LoadMap(LEFT); }
  void LoadMapCenter() { LoadMap(CENTER); }
  void LoadMapRight() { LoadMap(RIGHT); }
  void LoadMap(int position);

  // The exit that counts as that position on the current map (an index into the exits).
  std::optional<size_t> FindWaypoint(int position) const;
  // The ground height at x: the top of the first ground tile from the top, else 770.
  int GetYGround(int x) const;

  // The last move that reached an exit or a special map (a clock starting at 0 may press at
  // once).
  int64_t lastTimeLoadMap = -THROTTLE_MS;

 private:
  void TeleportInKVDMap(int position);
  bool IsNamedLike(const TravelExit& wp, int idMap) const;

  XmapTravel& game_;
  const XmapData& data_;
};

}  // namespace kvo

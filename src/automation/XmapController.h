#pragma once
// Automatic travel of one variant: plans a route to the destination with the route search,
// then once per frame checks where the character is and fires what crosses the next link
// (walking into an exit, talking to an NPC and picking its entry, picking an entry of the
// transport panel), pausing between hops and planning again when something unexpected
// happens. Runs on the frame thread.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "automation/XmapGraph.h"
#include "automation/XmapSwitches.h"

namespace kvo {

class XmapData;
class XmapTravel;
struct TravelExit;

class XmapController {
 public:
  static constexpr const char* NO_ROUTE = "Không thể tìm thấy đường đi";
  static constexpr const char* DATA_ERROR = "Lỗi tại dữ liệu";
  static constexpr const char* POSITION_ERROR = "Đây là lỗi, vui lòng báo cáo lại với ADMIN";
  static constexpr const char* STALLED = "Không thể đi tiếp, đã dừng xmap";
  // Pauses after a hop and before the next decision (ms).
  static constexpr int64_t HOP_WAIT_MS = 500, SETTLE_WAIT_MS = 100;
  // A hop whose map has not been left after this long (a map change the server refused, a
  // map that never finishes loading) ends the journey instead of trying for ever.
  static constexpr int64_t STALL_MS = 20000;
  // The NPC that moves between maps 27, 28 and 29.
  static constexpr int MAP_ROAM_A = 27, MAP_ROAM_MID = 28, MAP_ROAM_B = 29;

  XmapController(XmapTravel& game, XmapData& data, XmapSwitches& switches)
      : game_(game), data_(data), sw_(switches) {}

  // A journey to idMap; the next frame plans it.
  void StartRunToMapId(int idMap);
  void FinishXmap();
  // One frame of the journey (while IsXmapRunning).
  void Update();

  // Crosses the link of the current map to idMapNext.
  void NextMap(int idMapNext);
  void NextMap(const MapNext& link);
  void Wait(int64_t ms);
  bool IsWaiting();
  void SaveIdMapCapsuleReturn();

  // The exit of the current map that leads to idMap, as an index into the exits; absent
  // when none.
  std::optional<size_t> FindWaypoint(int idMap) const;
  // Where the character stands in front of an exit: near the edge for an edge exit.
  static int GetPosWaypointX(const TravelExit& wp, int mapWidth);

  int IdMapEnd = -1;
  std::optional<std::vector<int>> WayXmap;
  int IndexWay = 0;
  int VuDangMapNext = -1;
  int step = 0;  // where the roaming-NPC search goes next: 0 towards 29, 1 towards 27
  bool IsNextMapFailed = false;
  bool IsWaitNextMap = false;
  bool IsWait = false;
  int64_t TimeStartWait = 0, TimeWait = 0;

 private:
  void Plan();
  // Fires the hop to the next map of the route, or pauses while it cannot go.
  void HopFrom();
  void Fixtl();
  void CrossByWaypoint(const MapNext& link);
  void CrossByNpcMenu(const MapNext& link);
  void CrossByNpcPanel(const MapNext& link);
  // What the caption of the NPC menu's entry to the target contains, when the entry is found
  // by its caption ("" else).
  static std::string_view CaptionFor(int target);
  void StartHopClock();

  XmapTravel& game_;
  XmapData& data_;
  XmapSwitches& sw_;
  bool inFixtl_ = false;   // the roaming search crosses links itself; it does not nest
  int64_t hopSince_ = 0;   // the current map of the route became the one to leave
  int lastMap_ = -1;       // the map of the last decision
};

}  // namespace kvo

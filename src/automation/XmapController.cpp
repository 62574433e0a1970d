/*
 * Drives automatic travel in small turns, with pauses between them that let the game catch up.
 * StartRunToMapId sets the destination; Update then gets the links loaded, has Plan find the way,
 * lets HopFrom try the crossing to the next map and moves IndexWay on once that map is reached.
 * Landing anywhere else sets IsNextMapFailed, which drops links and way so that a later turn plans
 * again from the current map.
 */
#include "automation/XmapController.h"

#include "automation/TextMatch.h"
#include "automation/XmapAlgorithm.h"
#include "automation/XmapData.h"
#include "automation/XmapTravel.h"
#include "platform/base/Text.h"

namespace kvo {
namespace {

constexpr int EDGE = 60;          // an exit nearer than this to a side is an edge exit
constexpr int EDGE_STAND = 15;    // where the character stands in front of an edge exit
constexpr int INNER_STAND = 30;   // ... and past the left side of an inner exit
// The one map whose exit to the destination is its last exit, whatever its label.
constexpr int MAP_LAST_EXIT_FROM = 123, MAP_LAST_EXIT_TO = 124;
// NPC menu entries found by their caption rather than by the link's numbers.
constexpr int MAP_ARENA = 129;
constexpr int MAP_FUTURE_FIRST = 92, MAP_FUTURE_LAST = 103;
constexpr int MAP_FAR_PLANET_FIRST = 131, MAP_FAR_PLANET_LAST = 133;
// Captions are compared after normalized(), so these must be written in lower case.
constexpr std::string_view CAPTION_ARENA = "võ thuật";
constexpr std::string_view CAPTION_FUTURE = "tương lai";
constexpr std::string_view CAPTION_FAR_PLANET = "hành tinh xa";

std::string normalized(std::string_view text) { return toLowerUtf8(trim(text)); }

// Guards the indexing of Info, which may be absent or too short; callers report a data error
// instead.
bool hasInfo(const MapNext& link, size_t count) { return link.Info && link.Info->size() >= count; }

}  // namespace

void XmapController::StartRunToMapId(int idMap) {
  IdMapEnd = idMap;
  sw_.IsXmapRunning = true;
  // No map seen yet: the first turn then leaves an open menu alone, since Update closes one only
  // after a change from a known map.
  lastMap_ = -1;
}

void XmapController::FinishXmap() {
  sw_.IsXmapRunning = false;
  IsNextMapFailed = false;
  data_.MyLinkMaps.reset();
  WayXmap.reset();
  game_.hidePanel();
}

void XmapController::Wait(int64_t ms) {
  // Does not block; a second call replaces the pause still running.
  IsWait = true;
  TimeStartWait = game_.currentTimeMillis();
  TimeWait = ms;
}

bool XmapController::IsWaiting() {
  if (IsWait && game_.currentTimeMillis() - TimeStartWait >= TimeWait) IsWait = false;
  return IsWait;
}

void XmapController::StartHopClock() { hopSince_ = game_.currentTimeMillis(); }

void XmapController::Update() {
  if (IsWaiting() || data_.IsLoading) return;
  // Comes before the failure check, so after a death the settling pause runs before the new
  // planning.
  if (IsWaitNextMap) {
    Wait(SETTLE_WAIT_MS);
    IsWaitNextMap = false;
    return;
  }
  if (IsNextMapFailed) {
    data_.MyLinkMaps.reset();
    WayXmap.reset();
    IsNextMapFailed = false;
    return;
  }
  if (!WayXmap) {
    if (!data_.MyLinkMaps) {
      data_.LoadLinkMaps();
      return;
    }
    Plan();
    if (!WayXmap) return;
  }
  const int current = game_.currentMapId();
  const std::vector<int>& way = *WayXmap;
  // The menu of a hop's NPC comes along with the map change; it has no use on the new map.
  if (current != lastMap_) {
    if (lastMap_ >= 0) game_.closeMenu();
    lastMap_ = current;
  }
  // A dead character has not arrived: the run goes on to HopFrom, which returns it to town and has
  // the way planned again.
  if (current == way.back() && !game_.isMyCharDie()) {
    FinishXmap();
    return;
  }
  const size_t index = static_cast<size_t>(IndexWay);
  // With the way 5, 6, 7 and IndexWay 0: on 5 the hop is tried again, on 6 IndexWay becomes 1, and
  // on 9 the way counts as failed.
  if (index < way.size() && current == way[index]) {
    HopFrom();
  } else if (index + 1 < way.size() && current == way[index + 1]) {
    ++IndexWay;
    StartHopClock();
    Wait(HOP_WAIT_MS);
  } else {
    IsNextMapFailed = true;
  }
}

void XmapController::Plan() {
  WayXmap = XmapAlgorithm::FindWay(*data_.MyLinkMaps, game_.currentMapId(), IdMapEnd);
  IndexWay = 0;
  // Restarted for each map reached, so STALL_MS limits the time spent on one hop, not on the
  // journey.
  StartHopClock();
  if (!WayXmap) {
    game_.addInfo(NO_ROUTE);
    FinishXmap();
  }
}

void XmapController::HopFrom() {
  const std::vector<int>& way = *WayXmap;
  const size_t index = static_cast<size_t>(IndexWay);
  if (game_.isMyCharDie()) {
    game_.returnTownFromDead();
    IsNextMapFailed = true;
    IsWaitNextMap = true;
  } else if (game_.currentTimeMillis() - hopSince_ > STALL_MS) {
    game_.addInfo(STALLED);
    FinishXmap();
    // Travel is over, so the pause below is skipped. When the game merely cannot change maps yet,
    // that pause is all that happens and the hop is tried again.
    return;
  } else if (game_.canNextMap() && index + 1 < way.size()) {
    NextMap(way[index + 1]);
    IsWaitNextMap = true;
  }
  Wait(HOP_WAIT_MS);
}

void XmapController::NextMap(int idMapNext) {
  VuDangMapNext = idMapNext;
  if (const auto* links = data_.GetMapNexts(game_.currentMapId()))
    for (const MapNext& link : *links)
      if (link.MapID == idMapNext) {
        NextMap(link);
        return;
      }
  game_.addInfo(DATA_ERROR);
}

void XmapController::NextMap(const MapNext& link) {
  switch (link.Type) {
    case TypeMapNext::AutoWaypoint: CrossByWaypoint(link); break;
    case TypeMapNext::NpcMenu: CrossByNpcMenu(link); break;
    case TypeMapNext::NpcPanel: CrossByNpcPanel(link); break;
    case TypeMapNext::Position:
      game_.showDialog(POSITION_ERROR);
      game_.hideInfoDlg();
      break;
    case TypeMapNext::Capsule:
      if (!hasInfo(link, 1)) {
        game_.addInfo(DATA_ERROR);
        break;
      }
      // Noted before the request, while the character still stands on the map it leaves.
      SaveIdMapCapsuleReturn();
      game_.requestMapSelect((*link.Info)[0]);
      break;
  }
}

void XmapController::CrossByWaypoint(const MapNext& link) {
  const auto index = FindWaypoint(link.MapID);
  // With no matching exit nothing is sent; the hop is tried again until it stalls.
  if (!index) return;
  const TravelExit wp = game_.exits()[*index];
  game_.moveTo(GetPosWaypointX(wp, game_.mapWidth()), wp.maxY);
  // The move has to come first, as the command is given only once the character stands in the
  // exit. For an exit without a command the move is all that is done.
  if (game_.inEnterOnlinePoint() && wp.hasCommand) game_.performExitCommand(*index);
}

void XmapController::CrossByNpcMenu(const MapNext& link) {
  if (!hasInfo(link, 1)) {
    game_.addInfo(DATA_ERROR);
    return;
  }
  const std::vector<int>& info = *link.Info;
  const int npc = info[0];
  if (!game_.npcInMap(npc)) {
    Fixtl();
    return;
  }
  const std::string_view wanted = CaptionFor(link.MapID);
  // Read before openMenu below, so the captions are those the game held before this try.
  const std::vector<std::string> captions = game_.menuCaptions(npc);
  game_.gotoNpc(npc);
  game_.openMenu(npc);
  // The server answers the menu later: a link found by its caption waits for the menu and is
  // crossed by the next try.
  if (!wanted.empty() && captions.empty()) return;
  for (size_t i = 0; !wanted.empty() && i < captions.size(); ++i)
    if (normalized(captions[i]).find(wanted) != std::string::npos) {
      game_.confirmMenu(npc, static_cast<int>(i));
      return;
    }
  // Without a wanted caption, or when none matches, the link's own numbers are confirmed in order:
  // Info {7, 1, 0} picks entry 1, then entry 0, of NPC 7.
  for (size_t k = 1; k < info.size(); ++k) game_.confirmMenu(npc, info[k]);
}

std::string_view XmapController::CaptionFor(int target) {
  if (target == MAP_ARENA) return CAPTION_ARENA;
  if (target >= MAP_FUTURE_FIRST && target <= MAP_FUTURE_LAST) return CAPTION_FUTURE;
  if (target >= MAP_FAR_PLANET_FIRST && target <= MAP_FAR_PLANET_LAST) return CAPTION_FAR_PLANET;
  return {};
}

void XmapController::CrossByNpcPanel(const MapNext& link) {
  // Info holds the NPC, its menu entry and the choice in the map panel, in that order.
  if (!hasInfo(link, 3)) {
    game_.addInfo(DATA_ERROR);
    return;
  }
  const std::vector<int>& info = *link.Info;
  game_.gotoNpc(info[0]);
  game_.openMenu(info[0]);
  game_.confirmMenu(info[0], info[1]);
  game_.requestMapSelect(info[2]);
}

// The roaming NPC is somewhere on 27, 28 or 29: go back and forth through 28 until it shows.
void XmapController::Fixtl() {
  // NextMap can lead back here through CrossByNpcMenu when that link's NPC is absent too; the flag
  // stops the recursion.
  if (inFixtl_) return;
  inFixtl_ = true;
  const int current = game_.currentMapId();
  if (current == MAP_ROAM_A) {
    NextMap(MAP_ROAM_MID);
    step = 0;
  } else if (current == MAP_ROAM_B) {
    NextMap(MAP_ROAM_MID);
    step = 1;
  } else {
    // step remembers the side last left: 0 after MAP_ROAM_A leads on to MAP_ROAM_B, 1 leads back,
    // so both ends get visited in turn. If this leaves the planned way, Update plans again.
    NextMap(step == 0 ? MAP_ROAM_B : MAP_ROAM_A);
  }
  IsWaitNextMap = true;
  inFixtl_ = false;
}

std::optional<size_t> XmapController::FindWaypoint(int idMap) const {
  const std::vector<TravelExit> exits = game_.exits();
  if (IdMapEnd == MAP_LAST_EXIT_TO && game_.currentMapId() == MAP_LAST_EXIT_FROM) {
    if (exits.empty()) return std::nullopt;
    // Tests IdMapEnd, not idMap, so the last exit is used only when the journey itself ends there.
    return exits.size() - 1;
  }
  // An exit is known only by its label, which must equal the map's name after trimming and
  // lower-casing; the first match wins.
  const std::string wanted = normalized(data_.GetMapName(idMap, game_));
  for (size_t i = 0; i < exits.size(); ++i)
    if (normalized(exits[i].text) == wanted) return i;
  return std::nullopt;
}

int XmapController::GetPosWaypointX(const TravelExit& wp, int mapWidth) {
  // On a map 1000 wide, an exit with maxX 50 gives 15, one with minX 950 gives 985, and an inner
  // one with minX 400 gives 430.
  if (wp.maxX < EDGE) return EDGE_STAND;
  if (wp.minX > mapWidth - EDGE) return mapWidth - EDGE_STAND;
  return wp.minX + INNER_STAND;
}

void XmapController::SaveIdMapCapsuleReturn() { sw_.IdMapCapsuleReturn = game_.currentMapId(); }

}  // namespace kvo

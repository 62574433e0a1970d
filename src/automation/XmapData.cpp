/*
 * Builds the travel graph over several frames and translates between map names and ids. Once a
 * build is requested, the first Update replaces the graph by the tables and the character's own
 * links; if a capsule is usable it is fired, and later frames poll for its list until it comes or
 * the wait runs out. Links are appended and not sorted, so the order of the loaders is the order
 * the route search sees. The capsule's list arrives as names, which is why the name lookup shares
 * this class with the graph.
 */
#include "automation/XmapData.h"

#include <algorithm>
#include <charconv>

#include "platform/base/Text.h"

namespace kvo {
namespace {

// The character's own maps, by gender (which is also the home planet).
constexpr int HOME_VILLAGE_STEP = 7;  // the village next to the home map: 7 * gender
constexpr int HOME_MAP_BASE = 21;     // the home map: 21 + gender
constexpr int SPACE_STATION_BASE = 24;
constexpr int MAP_SHOP = 84;
constexpr int MAP_LATE_QUEST_FROM = 19, MAP_LATE_QUEST_TO = 109;
constexpr int LATE_QUEST_TASK = 31;
constexpr int NPC_SHOP_GUIDE = 10, NPC_LATE_QUEST = 12;
// The map whose "back to the previous place" entry the capsule list offers but travel must
// not take.
constexpr int MAP_CAPSULE_NO_RETURN = 129;

constexpr std::string_view NAME_HOME = "Về nhà";
constexpr std::string_view NAME_SPACE_STATION = "Trạm tàu vũ trụ";
// The trailing space is part of the prefix, so removing it leaves a bare map name that can be
// compared directly.
constexpr std::string_view NAME_BACK = "Về chỗ cũ: ";

// Built anew on each call, with all three home maps (21, 22 and 23) listed;
// RemoveMapsHomeInGroupMaps then takes out the two that are not the character's.
std::vector<GroupMap> travelGroups() {
  return {
      {"Hành tinh Đá", {44, 23, 14, 15, 16, 17, 18, 20, 19, 35, 36, 37, 38, 26, 52, 84, 129}},
      {"Hành tinh Mây", {42, 21, 0,  1,  2,  3,  4,  5,  6,  27, 28, 29, 30, 47, 46,
                         45, 48, 50, 111, 24, 53, 58, 59, 60, 61, 62, 55, 56, 54, 57}},
      {"Hành tinh Gió", {43, 22, 7, 8, 9, 11, 12, 13, 10, 31, 32, 33, 34, 25}},
      {"Vùng Trăng Non", {68, 69, 70, 71, 72, 64, 65, 63, 66, 67, 73, 74, 75, 76, 77, 81, 82, 83, 79, 80, 131, 132, 133}},
      {"Vùng Tương Lai", {102, 92, 93, 94, 96, 97, 98, 99, 100, 103}},
      {"Vùng Sương Mù", {109, 108, 107, 110, 106, 105}},
      {"Vùng Lá Đỏ", {122, 123, 124}},
  };
}

// The numbers of one table line, or nothing for a blank or comment line. Throws FormatError.
std::optional<std::vector<int>> tableNumbers(std::string_view line) {
  // Trimming comes before the test so that an indented '#' still marks a comment line.
  line = trim(line);
  if (line.empty() || line.front() == '#') return std::nullopt;
  return formats::parseTableLine(line);
}

// Only erases. The search resumes at the place of the cut because the rest has moved left; what
// must not be empty, or the loop would match there for ever.
void replaceAll(std::string& text, std::string_view what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

}  // namespace

// The tables become members of this object, but world stays a reference that name lookups use
// later, so it must outlive this object.
XmapData::XmapData(const formats::WorldData& world)
    : DataXMap(world.linkTable()), DataWayPoint(world.walkChains()), world_(world) {}

void XmapData::Update(XmapGame& game) {
  if (!IsLoading) return;
  if (IsLoadingCapsule) {
    // If the list was requested at 10000 ms, frames up to 14999 return here; from 15000 on the
    // build ends without capsule links.
    if (!IsWaitInfoMapTrans(game)) LoadLinkMapCapsule(game);
    else if (game.currentTimeMillis() - timeStartWaitCapsule_ < CAPSULE_LIST_WAIT_MS) return;
    FinishLoading();
    return;
  }
  // A bad table line is reported to the player but does not stop the build.
  for (const std::string& error : LoadLinkMapBase(game.gender(), game.mainTaskId())) game.addInfo(error);
  // The VIP capsule is tried first, and the return below means one build uses at most one capsule.
  for (const XmapGame::Capsule capsule : {XmapGame::Capsule::Vip, XmapGame::Capsule::Normal}) {
    if (!CanUseCapsule(game, capsule)) continue;
    timeStartWaitCapsule_ = game.currentTimeMillis();
    game.useCapsule(capsule);
    IsLoadingCapsule = true;
    return;
  }
  FinishLoading();
}

// Both flags fall together: with IsLoadingCapsule left set, the next requested build would skip
// the base graph and go straight to waiting for a list.
void XmapData::FinishLoading() {
  IsLoading = false;
  IsLoadingCapsule = false;
}

bool XmapData::CanUseCapsule(const XmapGame& game, XmapGame::Capsule capsule) const {
  return !game.isMyCharDie() && game.isUseCapsule(capsule) && game.hasBagItem(static_cast<int>(capsule));
}

bool XmapData::CanGetMapNexts(int idMap) const { return GetMapNexts(idMap) != nullptr; }

// The pointer refers into MyLinkMaps and dies when the graph is replaced or dropped. A map known
// only as a target has no entry and gives null, while a key without links gives an empty list.
const std::vector<MapNext>* XmapData::GetMapNexts(int idMap) const {
  if (!MyLinkMaps) return nullptr;
  const auto found = MyLinkMaps->find(idMap);
  return found == MyLinkMaps->end() ? nullptr : &found->second;
}

// The index operator inserts an empty list for an unknown map, so plain lookups use GetMapNexts,
// which leaves the graph unchanged.
std::vector<MapNext>& XmapData::linksOf(int idMap) {
  if (!MyLinkMaps) MyLinkMaps.emplace();
  return (*MyLinkMaps)[idMap];
}

void XmapData::AddKeyLinkMaps(int idMap) { linksOf(idMap); }

// Duplicates are not filtered: the same pair loaded twice stays as two links, the earlier one
// first.
void XmapData::LoadLinkMap(int idMapStart, int idMapNext, TypeMapNext type, std::optional<std::vector<int>> info) {
  linksOf(idMapStart).push_back(MapNext{idMapNext, type, std::move(info)});
}

// Errors are collected instead of thrown, so a broken table does not keep the later loaders from
// running. Each table adds one error at most, since it stops at its first bad line.
std::vector<std::string> XmapData::LoadLinkMapBase(int gender, int taskId) {
  MyLinkMaps.emplace();
  std::vector<std::string> errors;
  LoadLinkMapsFromFile(errors);
  LoadLinkMapsAutoWaypointFromFile(errors);
  LoadLinkMapsHome(gender);
  LoadLinkMapSieuThi(gender);
  LoadLinkMapLateQuest(taskId);
  return errors;
}

// A line that does not parse ends the table there; the lines before it stay.
void XmapData::LoadLinkMapsFromFile(std::vector<std::string>& errors) {
  for (const std::string& line : DataXMap) {
    try {
      const auto numbers = tableNumbers(line);
      if (!numbers) continue;
      if (numbers->size() < 3)
        throw formats::FormatError("table line \"" + line + "\" has fewer than three numbers");
      const int kind = (*numbers)[2];
      // Checked before the cast, which would accept any number. The test relies on the kinds being
      // numbered without gaps from AutoWaypoint to Capsule.
      if (kind < static_cast<int>(TypeMapNext::AutoWaypoint) || kind > static_cast<int>(TypeMapNext::Capsule))
        throw formats::FormatError("table line \"" + line + "\": " + std::to_string(kind) + " is not a link kind");
      // The numbers 84, 24, 1, 10, 0 become an NpcMenu link from 84 to 24 with Info {10, 0}. With
      // just three numbers Info is present but empty, even for a waypoint link.
      LoadLinkMap((*numbers)[0], (*numbers)[1], static_cast<TypeMapNext>(kind),
                  std::vector<int>(numbers->begin() + 3, numbers->end()));
    } catch (const formats::FormatError& e) {
      errors.push_back(std::string("link table: ") + e.what());
      return;
    }
  }
}

void XmapData::LoadLinkMapsAutoWaypointFromFile(std::vector<std::string>& errors) {
  for (const std::string& line : DataWayPoint) {
    try {
      const auto chain = tableNumbers(line);
      if (!chain) continue;
      // Neighbours are linked both ways, the link back first: the chain 1, 2, 3 adds 1 to 2, 2 to
      // 1, 2 to 3 and 3 to 2. A chain of one number adds nothing.
      for (size_t i = 0; i < chain->size(); ++i) {
        if (i > 0) LoadLinkMap((*chain)[i], (*chain)[i - 1], TypeMapNext::AutoWaypoint, std::nullopt);
        if (i + 1 < chain->size()) LoadLinkMap((*chain)[i], (*chain)[i + 1], TypeMapNext::AutoWaypoint, std::nullopt);
      }
    } catch (const formats::FormatError& e) {
      errors.push_back(std::string("walk chain table: ") + e.what());
      return;
    }
  }
}

void XmapData::LoadLinkMapsHome(int gender) {
  // Gender 2 gives village 14 and home 23.
  const int village = HOME_VILLAGE_STEP * gender, home = HOME_MAP_BASE + gender;
  LoadLinkMap(village, home, TypeMapNext::AutoWaypoint, std::nullopt);
  LoadLinkMap(home, village, TypeMapNext::AutoWaypoint, std::nullopt);
}

// One way only: gender 1 gets a link from 84 to 25, crossed by choosing entry 0 at NPC 10.
void XmapData::LoadLinkMapSieuThi(int gender) {
  LoadLinkMap(MAP_SHOP, SPACE_STATION_BASE + gender, TypeMapNext::NpcMenu, std::vector<int>{NPC_SHOP_GUIDE, 0});
}

// The task is tested when the graph is built, so reaching task 31 later has no effect until the
// next build.
void XmapData::LoadLinkMapLateQuest(int taskId) {
  if (taskId >= LATE_QUEST_TASK)
    LoadLinkMap(MAP_LATE_QUEST_FROM, MAP_LATE_QUEST_TO, TypeMapNext::NpcMenu, std::vector<int>{NPC_LATE_QUEST, 0});
}

void XmapData::LoadLinkMapCapsule(const XmapGame& game) {
  const int here = game.currentMapId();
  AddKeyLinkMaps(here);
  const std::vector<std::string> names = game.capsuleMapNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const int target = GetIdMapFromName(names[i], game);
    // Info keeps the position in the full list, because that is what gets selected: if entry 0
    // names no known map, entry 1 still carries 1.
    if (target != -1) LoadLinkMap(here, target, TypeMapNext::Capsule, std::vector<int>{static_cast<int>(i)});
  }
}

void XmapData::LoadGroupMapsFromFile(int gender) {
  GroupMaps = travelGroups();
  RemoveMapsHomeInGroupMaps(gender);
}

void XmapData::RemoveMapsHomeInGroupMaps(int gender) {
  const int base = HOME_MAP_BASE;
  // Gender 1 removes 21 and 23 and keeps 22; a value other than 0 or 1 is handled like 2.
  const std::vector<int> others = gender == 0   ? std::vector<int>{base + 1, base + 2}
                                  : gender == 1 ? std::vector<int>{base, base + 2}
                                                : std::vector<int>{base, base + 1};
  for (GroupMap& group : GroupMaps)
    std::erase_if(group.IdMaps, [&others](int id) { return std::ranges::find(others, id) != others.end(); });
}

std::string XmapData::GetMapName(int idMap, const XmapGame& game) const {
  std::string name = world_.mapName(idMap);
  return name.empty() ? game.currentMapName() : name;
}

// Fixed captions come first because their map depends on gender. The name is taken by value since
// the way-back branch strips its prefix; if neither test there decides, the bare name goes on to
// the general search.
int XmapData::GetIdMapFromName(std::string mapName, const XmapGame& game) const {
  if (mapName == NAME_HOME) return HOME_MAP_BASE + game.gender();
  if (mapName == NAME_SPACE_STATION) return SPACE_STATION_BASE + game.gender();
  if (mapName.find(NAME_BACK) != std::string::npos) {
    replaceAll(mapName, NAME_BACK);
    const int back = game.idMapCapsuleReturn();
    if (mapName == GetMapName(back, game)) return back;
    if (mapName == world_.mapName(MAP_CAPSULE_NO_RETURN)) return -1;
  }
  const size_t count = game.gameMapNameCount();
  const size_t builtin = std::min(count, world_.names().size());
  // The lowest id wins when several maps share a name.
  for (size_t i = 0; i < builtin; ++i)
    if (GetMapName(static_cast<int>(i), game) == mapName) return static_cast<int>(i);
  // Past the built-in names every id is called like the current map, so the first of them
  // is the only one that can match.
  if (count > builtin && mapName == game.currentMapName()) return static_cast<int>(builtin);
  return -1;
}

int XmapData::GetIdMapFromPanelXmap(std::string_view mapName) {
  const size_t open = mapName.find('[');
  if (open == std::string_view::npos) return -1;
  // "Name [84]" is cut to "84]" and then to "84".
  const std::string_view number = trim(trim(mapName.substr(open + 1), "]"));
  int id = -1;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id);
  // The whole text must be a number in int range, so "84x" gives -1 as well.
  return number.empty() || ec != std::errc() || end != number.data() + number.size() ? -1 : id;
}

}  // namespace kvo

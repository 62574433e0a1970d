#pragma once
// The map graph of automatic travel and what travel's menus need around it: the built-in
// link and walk chain tables, the edges that depend on the character, the capsule's
// destinations, the travel groups and the map names. One per variant; route travel owns it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/XmapGame.h"
#include "automation/XmapGraph.h"
#include "world/formats/WorldData.h"

namespace kvo {

struct GroupMap {
  std::string NameGroup;  // the destination menu's caption
  std::vector<int> IdMaps;
};

class XmapData {
 public:
  // How long a build waits for the capsule's destination list before it goes on without
  // capsule links (the server may refuse the capsule and never send one).
  static constexpr int64_t CAPSULE_LIST_WAIT_MS = 5000;

  explicit XmapData(const formats::WorldData& world = formats::WorldData::builtin());

  // Requests a graph build; Update runs it, one step per frame.
  void LoadLinkMaps() { IsLoading = true; }
  // One step of the build: the base graph and, when a capsule may be used, its use; later
  // steps wait for the capsule's list and add its links.
  void Update(XmapGame& game);

  bool CanGetMapNexts(int idMap) const;
  // The links out of idMap, or null when the graph has no entry for it.
  const std::vector<MapNext>* GetMapNexts(int idMap) const;
  void LoadLinkMap(int idMapStart, int idMapNext, TypeMapNext type, std::optional<std::vector<int>> info);
  void AddKeyLinkMaps(int idMap);

  // Replaces the graph by the tables and the character's own links, in the order travel
  // tries them; returns the texts of the table lines that did not parse.
  std::vector<std::string> LoadLinkMapBase(int gender, int taskId);
  // Links from the current map to every destination of the capsule's list that names a map.
  void LoadLinkMapCapsule(const XmapGame& game);

  // The seven travel groups without the other planets' home maps.
  void LoadGroupMapsFromFile(int gender);

  // The built-in name of a map, else the name of the map the character stands on.
  std::string GetMapName(int idMap, const XmapGame& game) const;
  // The map a destination of the capsule's list leads to, or -1.
  int GetIdMapFromName(std::string mapName, const XmapGame& game) const;
  // The id in "name [id]" (an entry of travel's own destination panel), or -1.
  static int GetIdMapFromPanelXmap(std::string_view mapName);
  bool IsWaitInfoMapTrans(const XmapGame& game) const { return !game.isShowPanelMapTrans(); }

  std::vector<std::string> DataXMap;      // the link table: "from to kind info..."
  std::vector<std::string> DataWayPoint;  // the walk chain table: "id id id..."
  std::vector<GroupMap> GroupMaps;
  std::optional<LinkMaps> MyLinkMaps;  // absent until built, and after travel drops it
  bool IsLoading = false;
  bool IsLoadingCapsule = false;

 private:
  void LoadLinkMapsFromFile(std::vector<std::string>& errors);
  void LoadLinkMapsAutoWaypointFromFile(std::vector<std::string>& errors);
  void LoadLinkMapsHome(int gender);
  void LoadLinkMapSieuThi(int gender);
  void LoadLinkMapLateQuest(int taskId);
  void RemoveMapsHomeInGroupMaps(int gender);
  bool CanUseCapsule(const XmapGame& game, XmapGame::Capsule capsule) const;
  void FinishLoading();
  // The link list of a map, made (with the graph) when missing.
  std::vector<MapNext>& linksOf(int idMap);

  const formats::WorldData& world_;
  int64_t timeStartWaitCapsule_ = 0;
};

}  // namespace kvo

// The map graph travel builds: the tables in their order, the character's own links, table
// lines that do not parse, the capsule's destinations over several frames, the travel groups
// and the names capsule destinations resolve by.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "automation/XmapData.h"
#include "automation/support/FakeXmapGame.h"

namespace kvo {
namespace {

using test::FakeXmapGame;

// Keeps the order and repeats of the links. A map without an entry and one with an empty list both
// give an empty result; tests that care about the difference ask GetMapNexts or CanGetMapNexts.
std::vector<int> targets(const XmapData& data, int from) {
  std::vector<int> out;
  if (const auto* links = data.GetMapNexts(from))
    for (const MapNext& link : *links) out.push_back(link.MapID);
  return out;
}

// Returns the first link to the map, or null. The pointer leads into the graph held by data, so it
// must not be kept across another load.
const MapNext* linkTo(const XmapData& data, int from, int to) {
  if (const auto* links = data.GetMapNexts(from))
    for (const MapNext& link : *links)
      if (link.MapID == to) return &link;
  return nullptr;
}

// The order matters because the route search settles ties by the earlier link. Lines of the link
// table come first, then the walk chains, then the links that depend on the character.
TEST(XmapDataTest, BuildsTheTablesThenTheCharactersOwnLinksInOrder) {
  XmapData data;
  // The comments below name table lines by their index, so a changed table should fail here first.
  ASSERT_EQ(data.DataXMap.size(), 37u);
  ASSERT_EQ(data.DataWayPoint.size(), 29u);
  EXPECT_EQ(data.LoadLinkMapBase(0, 31), std::vector<std::string>{});
  // Link table lines 0, 6, 10, 27 and 31 (a repeat), then the walk chain "2 24".
  EXPECT_EQ(targets(data, 24), (std::vector<int>{25, 26, 84, 139, 139, 2}));
  // Link lines 22 and 35, the chain "42 0 1 ...", then the home link.
  EXPECT_EQ(targets(data, 0), (std::vector<int>{149, 122, 42, 1, 21}));
  // The home map has no link but the way back to its village.
  EXPECT_EQ(targets(data, 21), std::vector<int>{0});
  // Link lines 13, 29, 33, the chain "... 20 19", then the late quest's link.
  EXPECT_EQ(targets(data, 19), (std::vector<int>{68, 126, 126, 20, 109}));

  // The numbers after from, to and kind in a table line become the link's Info, in their order.
  const MapNext* menu = linkTo(data, 48, 50);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Type, TypeMapNext::NpcMenu);
  EXPECT_EQ(menu->Info, (std::vector<int>{20, 3, 1}));
  // Neighbours in a walk chain are linked both ways: "2 24" gives 24 its last link above and gives
  // 2 this one. A walk needs no further numbers, so Info is absent and not merely empty.
  const MapNext* walk = linkTo(data, 2, 24);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->Type, TypeMapNext::AutoWaypoint);
  EXPECT_FALSE(walk->Info.has_value());
  // A map without links has no entry at all, hence null and not an empty list.
  EXPECT_FALSE(data.CanGetMapNexts(39));
  EXPECT_EQ(data.GetMapNexts(39), nullptr);
}

// Checks both sides of the quest's boundary, 30 without the link from 19 to 109 and 31 with it,
// for each gender.
TEST(XmapDataTest, TheCharactersOwnLinksFollowGenderAndQuest) {
  for (int gender = 0; gender <= 2; ++gender) {
    SCOPED_TRACE("gender " + std::to_string(gender));
    XmapData data;
    data.LoadLinkMapBase(gender, 30);
    // For gender 2 this gives village 14 and home 23, and the station expected below is 24 + 2 =
    // 26.
    const int village = 7 * gender, home = 21 + gender;
    ASSERT_NE(linkTo(data, village, home), nullptr);
    EXPECT_EQ(targets(data, home), std::vector<int>{village});
    // The other two homes must have no way out.
    for (int other = 21; other <= 23; ++other)
      if (other != home) {
        EXPECT_FALSE(data.CanGetMapNexts(other));
      }
    EXPECT_EQ(targets(data, 84), std::vector<int>{24 + gender});
    EXPECT_EQ(linkTo(data, 84, 24 + gender)->Info, (std::vector<int>{10, 0}));
    EXPECT_EQ(linkTo(data, 19, 109), nullptr) << "task 30 is before the late quest";
    data.LoadLinkMapBase(gender, 31);
    EXPECT_EQ(linkTo(data, 19, 109)->Info, (std::vector<int>{12, 0}));
  }
}

// A bad line ends the reading of its own table, yet the links before it, the other table and the
// character's own links are still built. Exactly one message reaches the player.
TEST(XmapDataTest, ALineThatDoesNotParseEndsItsTableThere) {
  struct Case {
    const char* what;
    std::vector<std::string> links, chains;
    std::vector<int> from24, from1;  // what stays
    const char* error;               // a piece of the one message shown
  };
  // In the second case 24 keeps 25 from the first line, "24 x" stops the table, and the sound line
  // to 26 is no longer read. In the last case "1 z 3" adds nothing, not even a link to 3, and the
  // chain "1 4" is not reached.
  const Case cases[] = {
      {"blank and comment lines are skipped, lines trimmed",
       {"24 25 1 10 0", "   ", "# 24 99 1 1 1", "\t24 26 1 10 1\r"}, {" 1 2 "}, {25, 26}, {2}, nullptr},
      {"a piece that is not a number", {"24 25 1 10 0", "24 x 1 10 0", "24 26 1 10 1"}, {"1 2"}, {25}, {2}, "\"x\""},
      {"fewer than three numbers", {"24 25 1 10 0", "24 26", "24 27 1 10 1"}, {"1 2"}, {25}, {2}, "fewer than three"},
      {"a kind that is no link kind", {"24 25 9 10 0", "24 26 1 10 1"}, {"1 2"}, {}, {2}, "not a link kind"},
      {"a number too big", {"24 99999999999 1"}, {"1 2"}, {}, {2}, "99999999999"},
      {"a walk chain piece that is not a number", {"24 25 1 10 0"}, {"1 2", "1 z 3", "1 4"}, {25}, {2}, "\"z\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmapData data;
    data.DataXMap = c.links;
    data.DataWayPoint = c.chains;
    FakeXmapGame game;
    // This only requests the build. Update does the work on the next line and passes any message
    // on to the game.
    data.LoadLinkMaps();
    data.Update(game);
    EXPECT_EQ(targets(data, 24), c.from24);
    EXPECT_EQ(targets(data, 1), c.from1);
    // The link from 84 is one of the character's own, added after both tables, so finding it shows
    // that the build ran to its end.
    EXPECT_EQ(targets(data, 84), std::vector<int>{24}) << "the build goes on after a bad table";
    if (!c.error) {
      EXPECT_TRUE(game.infos.empty());
      continue;
    }
    ASSERT_EQ(game.infos.size(), 1u);
    EXPECT_NE(game.infos[0].find(c.error), std::string::npos) << game.infos[0];
  }
}

// Collects the ids 21 to 23 over all groups and expects exactly one, the character's own home. The
// same object is loaded for each gender and still has seven groups, so a load replaces the groups
// and does not add to them.
TEST(XmapDataTest, TravelGroupsKeepOnlyTheOwnHomeMap) {
  XmapData data;
  for (int gender = 0; gender <= 2; ++gender) {
    SCOPED_TRACE("gender " + std::to_string(gender));
    data.LoadGroupMapsFromFile(gender);
    ASSERT_EQ(data.GroupMaps.size(), 7u);
    std::vector<int> homes;
    for (const GroupMap& group : data.GroupMaps) {
      EXPECT_FALSE(group.NameGroup.empty());
      for (int id : group.IdMaps)
        if (id >= 21 && id <= 23) homes.push_back(id);
    }
    EXPECT_EQ(homes, std::vector<int>{21 + gender});
  }
  data.LoadGroupMapsFromFile(1);
  // For gender 1 home 22 stays in its place in the group, while 21 and 23 are missing from the
  // others.
  EXPECT_EQ(data.GroupMaps[2].IdMaps, (std::vector<int>{43, 22, 7, 8, 9, 11, 12, 13, 10, 31, 32, 33, 34, 25}));
  EXPECT_EQ(data.GroupMaps[0].IdMaps.front(), 44) << "the planet of gender 2 comes first, without its home map";
}

// Shows how an entry of the capsule's list becomes a map id, with -1 for an entry that names no
// usable map. No graph is loaded, so the names resolve without one.
TEST(XmapDataTest, CapsuleDestinationsResolveToMapIds) {
  const auto& world = formats::WorldData::builtin();
  const std::string back = "Về chỗ cũ: ";
  const std::string stranger = "Bản đồ lạ";  // the current map, missing from the built-in names
  struct Case {
    std::string name;
    size_t mapNameCount;
    int id;
  };
  // For gender 1 home is 21 + 1 = 22 and the station 24 + 1 = 25. The count limits which ids may
  // match: with three names only 0 to 2 are considered, so map 5 is not found but map 2 is. The
  // built-in names end at id 164, so with 200 names the current map's name matches the first id
  // past them, 165.
  const Case cases[] = {
      {"Về nhà", 165, 22},
      {"Trạm tàu vũ trụ", 165, 25},
      {world.mapName(5), 165, 5},
      {back + world.mapName(28), 165, 28},    // the saved return map
      {back + world.mapName(129), 165, -1},   // the one return travel must not take
      {back + world.mapName(5), 165, 5},      // another map: resolved by its name
      {"Nơi chưa ai đến", 165, -1},
      {world.mapName(5), 0, -1},              // the game's map names are not loaded yet
      {world.mapName(5), 3, -1},
      {world.mapName(2), 3, 2},
      {stranger, 165, -1},
      {stranger, 200, 165},                   // past the built-in names ids are called like the current map
  };
  XmapData data;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + std::to_string(c.mapNameCount));
    FakeXmapGame game;
    game.charGender = 1;
    game.capsuleReturn = 28;
    game.mapName = stranger;
    game.mapNameCount = c.mapNameCount;
    EXPECT_EQ(data.GetIdMapFromName(c.name, game), c.id);
  }
}

// Two maps share a name here. The return entry tries the saved map first and gives 40, while the
// bare name goes to the lowest id, 3.
TEST(XmapDataTest, TheReturnEntryFindsTheSavedMapBeforeAnEarlierNamesake) {
  // The built-in data have to be changed for this, so a copy of the document is edited and parsed
  // into a world of its own, handed to XmapData in place of the default.
  auto doc = nlohmann::json::parse(formats::embeddedMapsJson());
  doc["names"][40] = doc["names"][3];
  const auto world = formats::WorldData::parse(doc.dump());
  XmapData data(world);
  FakeXmapGame game;
  game.capsuleReturn = 40;
  const std::string name = world.mapName(3);
  EXPECT_EQ(data.GetIdMapFromName("Về chỗ cũ: " + name, game), 40);
  EXPECT_EQ(data.GetIdMapFromName(name, game), 3);
}

// Ids outside the built-in names, whether past the end at 165 or negative, give the name of the
// current map and are never used as an index.
TEST(XmapDataTest, MapNamesFallBackToTheCurrentMap) {
  XmapData data;
  FakeXmapGame game;
  game.mapName = "Nơi đang đứng";
  EXPECT_EQ(data.GetMapName(24, game), formats::WorldData::builtin().mapName(24));
  EXPECT_EQ(data.GetMapName(165, game), game.mapName);
  EXPECT_EQ(data.GetMapName(-1, game), game.mapName);
}

TEST(XmapDataTest, PanelEntriesGiveTheirMapId) {
  struct Case {
    const char* entry;
    int id;
  };
  // The number is read after the first opening bracket: spaces around it and a missing closing
  // bracket are accepted, but "[b] [3]" fails on its first bracket. No number, an empty pair and a
  // number too big all give -1.
  const Case cases[] = {
      {"Làng Mây Khởi [0]", 0}, {"Nhà của Gió [22]", 22}, {"Vùng xa [ 131 ]", 131}, {"Thiếu ngoặc [12", 12},
      {"Không số", -1},         {"Rỗng []", -1},          {"Hai [b] [3]", -1},      {"Quá lớn [99999999999]", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(XmapData::GetIdMapFromPanelXmap(c.entry), c.id) << c.entry;
}

// A character of gender 2 stands on map 47, where the capsule's links will start, with a list of
// four destinations. The bag is left for each test to fill.
class XmapCapsuleBuildTest : public ::testing::Test {
 protected:
  XmapCapsuleBuildTest() {
    game.charGender = 2;
    game.mapId = 47;
    game.capsuleReturn = 5;
    // The position in this list is the panel index a link must carry: entry 0 resolves to 23,
    // entry 1 to nothing, entry 2 to 26 and entry 3 to the saved map 5.
    game.capsuleNames = {"Về nhà", "Nơi chưa ai đến", "Trạm tàu vũ trụ", "Về chỗ cũ: " + world.mapName(5)};
  }
  // Runs build steps until the build ends or the step limit; returns the steps taken.
  int build(int limit) {
    // LoadLinkMaps raises IsLoading and each Update does one step. The limit ends the loop when a
    // build waits for a list that the test never shows.
    data.LoadLinkMaps();
    int steps = 0;
    while (data.IsLoading && steps < limit) {
      data.Update(game);
      ++steps;
    }
    return steps;
  }
  // Gives pairs of target map and panel index, taken from the first number of Info. Map 47 must
  // already have an entry, so call it only after the base graph is built.
  std::vector<std::pair<int, int>> capsuleLinks() const {
    std::vector<std::pair<int, int>> out;
    for (const MapNext& link : *data.GetMapNexts(47))
      if (link.Type == TypeMapNext::Capsule) out.emplace_back(link.MapID, link.Info->at(0));
    return out;
  }

  const formats::WorldData& world = formats::WorldData::builtin();
  FakeXmapGame game;
  XmapData data;
};

// When no capsule can be used there is nothing to wait for: the first step builds the base graph
// and also ends the build.
TEST_F(XmapCapsuleBuildTest, WithoutAUsableCapsuleTheBuildEndsInOneStep) {
  struct Case {
    const char* what;
    std::set<int> bag;
    bool switchesOn, dead;
  };
  const Case cases[] = {
      {"no capsule in the bag", {}, true, false},
      {"both switches off", {193, 194}, false, false},
      {"the character is dead", {193, 194}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.bag = c.bag;
    game.useVip = game.useNormal = c.switchesOn;
    game.dead = c.dead;
    // Dropped so that the links found below come from this build and not from the case before.
    data.MyLinkMaps.reset();
    EXPECT_EQ(build(10), 1);
    EXPECT_FALSE(data.IsLoading);
    EXPECT_TRUE(game.used.empty());
    EXPECT_TRUE(data.CanGetMapNexts(24));
    EXPECT_TRUE(capsuleLinks().empty());
  }
}

// The first step uses the capsule, and later steps wait until the game shows the list. Only then
// are the links added and the build ended.
TEST_F(XmapCapsuleBuildTest, ACapsuleAddsALinkPerListedMapOnceTheListArrives) {
  game.bag = {193, 194};
  data.LoadLinkMaps();
  data.Update(game);
  EXPECT_EQ(game.used, std::vector<XmapGame::Capsule>{XmapGame::Capsule::Vip}) << "the VIP capsule goes first";
  EXPECT_TRUE(data.IsLoading);
  EXPECT_TRUE(data.IsWaitInfoMapTrans(game));
  // The game's time does not move during these frames, so the wait cannot run out and only the
  // missing list keeps the build open.
  for (int frame = 0; frame < 3; ++frame) data.Update(game);
  EXPECT_TRUE(data.IsLoading) << "still waiting for the list";
  EXPECT_TRUE(capsuleLinks().empty());

  game.showPanelMapTrans = true;
  data.Update(game);
  EXPECT_FALSE(data.IsLoading);
  EXPECT_FALSE(data.IsLoadingCapsule);
  // Entry 1 names no map and adds nothing; the others keep their panel index.
  EXPECT_EQ(capsuleLinks(), (std::vector<std::pair<int, int>>{{23, 0}, {26, 2}, {5, 3}}));
}

// Item 193 is the normal capsule and 194 the VIP one; each needs its own switch. With both ready
// the VIP capsule is taken. A VIP capsule with only the normal switch on is not used, as the last
// case shows.
TEST_F(XmapCapsuleBuildTest, TheCapsuleUsedFollowsBagAndSwitches) {
  using Capsule = XmapGame::Capsule;
  struct Case {
    std::set<int> bag;
    bool useVip, useNormal;
    std::vector<Capsule> used;
  };
  const Case cases[] = {
      {{193, 194}, true, true, {Capsule::Vip}},
      {{193, 194}, false, true, {Capsule::Normal}},
      {{193}, true, true, {Capsule::Normal}},
      {{194}, true, false, {Capsule::Vip}},
      {{194}, false, true, {}},
  };
  for (const Case& c : cases) {
    // A copy for each case, so used starts empty and the fixture's game stays as it was.
    FakeXmapGame fresh = game;
    fresh.bag = c.bag;
    fresh.useVip = c.useVip;
    fresh.useNormal = c.useNormal;
    XmapData build;
    build.LoadLinkMaps();
    build.Update(fresh);
    EXPECT_EQ(fresh.used, c.used);
    // After one step the build is still open exactly when a capsule was used, because only then is
    // there a list to wait for.
    EXPECT_EQ(build.IsLoading, !c.used.empty());
  }
}

// The wait is counted from the step that used the capsule, at 1000. One millisecond before the
// limit the build is still open; at the limit itself it ends.
TEST_F(XmapCapsuleBuildTest, AListThatNeverComesEndsTheWaitWithoutCapsuleLinks) {
  game.bag = {194};
  game.now = 1000;
  data.LoadLinkMaps();
  data.Update(game);
  game.now += XmapData::CAPSULE_LIST_WAIT_MS - 1;
  data.Update(game);
  EXPECT_TRUE(data.IsLoading);
  game.now += 1;
  data.Update(game);
  EXPECT_FALSE(data.IsLoading);
  EXPECT_TRUE(capsuleLinks().empty());
  EXPECT_TRUE(data.CanGetMapNexts(24)) << "the base graph stays";
}

// Update does nothing without a request, and the graph is then absent, which differs from a graph
// that was built and is empty.
TEST_F(XmapCapsuleBuildTest, NothingIsBuiltUntilRequested) {
  data.Update(game);
  EXPECT_FALSE(data.MyLinkMaps.has_value());
}

}  // namespace
}  // namespace kvo

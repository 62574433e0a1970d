// Map changes: the map entry message through the dispatcher, the map information's lists,
// exits and their labels, the arrival, the camera and a failing map information.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/Actions.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "wire/myWriter.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "world/BgItem.h"
#include "world/BossMob.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/MagicTree.h"
#include "protocol/MapLoader.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo {
namespace {

using test::ExitSpec;
using test::MapInfoSpec;

// Drives map changes from the incoming message to the finished screen. The fixture installs a
// recording session, one tile set and two monster templates; enter() writes a grid file and hands
// a map-entry message to the controller, which fills the tile map, the lists, the exits with their
// labels and the camera. Tests then read that state or count sent commands, and the last ones use
// the loaded exits to walk or leave. The main object lives through a whole test, so looped cases
// reset what they depend on.
constexpr int W = 40, H = 16, GROUND_ROW = 10;

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main().service().setSession(&sent);
    TileMap& tm = main().tileMap();
    // One set with one group: graphic 1 counts as T_TOP. writeGrid fills row 10 with it, which
    // puts the ground at y 10 * 24 = 240.
    tm.tileType = {{TileMap::T_TOP}};
    tm.tileIndex = {{{1}}};
    World& world = main().world();
    MobTemplate standing, walking;
    standing.type = Mob::TYPE_DUNG;
    standing.name = "Khủng long";
    walking.type = Mob::TYPE_DI;
    walking.name = "Heo rừng";
    // A template's place in this list is its id in MobSpec, so 0 stands and 1 walks.
    world.arrMobTemplate = {standing, walking};
  }

  Main& main() { return *v.main; }

  void writeGrid(int mapId) {
    // The braces make two bytes, width and height, not W copies of H; the cells follow row by row.
    std::vector<uint8_t> grid{W, H};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) grid.push_back(y == GROUND_ROW ? 1 : 0);
    v.writeResource("mymap/" + std::to_string(mapId), grid);
  }

  void enter(int mapId, const MapInfoSpec& info) {
    // The entry message carries no grid, so the file has to exist before the controller handles
    // it.
    writeGrid(mapId);
    Message msg = test::mapEntry(mapId, info);
    main().controller().onMessage(msg);
  }

  test::HeadlessVariant v;
  test::RecordingSession sent;
};

TEST_F(MapTest, MapEntryBuildsTheMapAndEndsTheWait) {
  MapInfoSpec info;
  info.exits = {{0, 120, 48, 240, false, false, "Rừng"}, {400, 192, 460, 240, true, false, "Nhà"}};
  // Template 70 is beyond the two loaded ones and still has to give a BigBoss; the last row has
  // the ordinary template 0 and becomes a NewBoss by its boss flag.
  info.mobs = {{0, 300, 240}, {1, 400, 240}, {1, 500, 240}, {70, 600, 240}, {0, 700, 240, true}};
  info.npcs = {{4, 150, 240}, {7, 250, 240}};
  info.bgType = 3;
  enter(5, info);

  const TileMap& tm = main().tileMap();
  const GameScr& scr = main().gameScr();
  const MapState& lists = main().mapState();
  EXPECT_EQ(tm.mapID, 5);
  EXPECT_EQ(tm.zoneID, 2);
  EXPECT_EQ(tm.mapName, "Làng thử");
  EXPECT_EQ(tm.bgType, 3);
  EXPECT_EQ(tm.pxw, W * 24);
  EXPECT_TRUE(tm.tileTypeAt(10, GROUND_ROW * 24 + 1, TileMap::T_TOP));
  EXPECT_EQ(tm.vGo.size(), 2);
  EXPECT_EQ(main().popUps().vPopups.size(), 2);

  ASSERT_EQ(lists.vMob.size(), 5);
  EXPECT_EQ(lists.vMob.elementAt(0)->x, 300);  // a standing kind keeps its place
  // A walking kind is moved by an amount that differs with its place in the list: 9 at index 1, 8
  // at index 2.
  EXPECT_EQ(lists.vMob.elementAt(1)->x, 400 + 10 - 1);
  EXPECT_EQ(lists.vMob.elementAt(1)->dir, 1);
  EXPECT_EQ(lists.vMob.elementAt(2)->x, 500 + 10 - 2);
  EXPECT_NE(dynamic_cast<BigBoss*>(lists.vMob.elementAt(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<NewBoss*>(lists.vMob.elementAt(4).get()), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lists.vMob.elementAt(i)->mobId, i);

  ASSERT_EQ(lists.vNpc.size(), 2);
  EXPECT_NE(dynamic_cast<MagicTree*>(lists.vNpc.elementAt(0).get()), nullptr);
  EXPECT_EQ(sent.count(-34), 1);  // the tree's state is asked for

  EXPECT_EQ(sent.count(-39), 1);  // finishLoadMap, once
  EXPECT_FALSE(main().world().isLoadingMap);
  EXPECT_FALSE(main().gameCanvas().isLoading);
  EXPECT_EQ(main().gameCanvas().currentScreen, &main().gameScr());
  EXPECT_EQ(scr.cmx, scr.cmtoX);
  EXPECT_EQ(scr.cmy, scr.cmtoY);
}

TEST_F(MapTest, GroundItemsAreNotDuplicatedAndAnOwnerlessRadiusIsConsumed) {
  MapInfoSpec info;
  // Id 7 comes twice and the first row wins, so x stays 50 and does not become 70.
  info.items = {{7, 1, 50, 240, -1}, {8, 2, 60, 240, -2, 36}, {7, 3, 70, 240, -1}};
  info.bgType = 9;  // read after the items: proves the radius bytes were consumed
  enter(5, info);
  const auto& items = main().mapState().vItemMap;
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items.elementAt(0)->x, 50);
  EXPECT_EQ(items.elementAt(1)->r, 36);
  EXPECT_EQ(main().tileMap().bgType, 9);
}

TEST_F(MapTest, LowGraphicsConsumesBackgroundItemsAndEffectsExceptOnSpecialMaps) {
  // Low graphics drops background items and effects on maps 5 and 49 but not on 45, 48 and 51.
  // bgType must come out as 4 either way, so the rows are read even when they are dropped.
  struct Case { int mapId; bool lowGraphic; bool shown; };
  const Case cases[] = {{5, false, true}, {5, true, false}, {45, true, true},
                        {48, true, true}, {51, true, true}, {49, true, false}};
  for (const auto& c : cases) {
    auto tmpl = std::make_shared<BgItem>();
    tmpl->id = 3;
    tmpl->idImage = 30;
    main().tileMap().vItemBg.removeAllElements();
    main().tileMap().vItemBg.addElement(tmpl);
    main().gameCanvas().lowGraphic = c.lowGraphic;
    MapInfoSpec info;
    info.bgItems = {{3, 2, 4}, {99, 1, 1}};  // 99 has no template
    info.effects = {{"eff", "1.2.30.40"}, {"beff", "6"}};
    info.bgType = 4;
    enter(c.mapId, info);
    const TileMap& tm = main().tileMap();
    SCOPED_TRACE("map " + std::to_string(c.mapId) + " low " + std::to_string(c.lowGraphic));
    EXPECT_EQ(tm.vCurrItem.size(), c.shown ? 1 : 0);
    // Two effects are sent but one is counted here, as beff goes to vBgEffect.
    EXPECT_EQ(main().mapLoader().effects.vEff.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(tm.bgType, 4);
    if (c.shown) {
      // Positions arrive in tiles: (2, 4) becomes pixel (48, 96).
      EXPECT_EQ(tm.vCurrItem.elementAt(0)->x, 2 * 24);
      EXPECT_EQ(tm.vCurrItem.elementAt(0)->y, 4 * 24);
      // No picture anywhere: a blank one stands in and the server is asked for it.
      EXPECT_TRUE(main().bgItemImages().has("30"));
    }
    main().mapLoader().effects.clear();
  }
}

TEST_F(MapTest, EffectValuesTakeTheirOptionalParts) {
  // The value is split at dots: the third and fourth parts are x and y, then come loop, loopCount
  // and typeEff, which are -1, 1 and 0 when left out. Fewer than four parts, or a part that is no
  // number, adds no effect.
  struct Case { std::string value; bool added; int loop, loopCount, typeEff; };
  const Case cases[] = {{"1.2.30.40", true, -1, 1, 0},
                        {"1.2.30.40.5.6", true, 5, 6, 0},
                        {"1.2.30.40.5.6.7.8.9", true, 5, 6, 7},
                        {"1.2.x.40", false, 0, 0, 0},
                        {"1.2.30", false, 0, 0, 0}};
  MapLoader& loader = main().mapLoader();
  for (const auto& c : cases) {
    loader.effects.clear();
    loader.keyValueAction("eff", c.value);
    ASSERT_EQ(loader.effects.vEff.size(), c.added ? 1u : 0u) << c.value;
    if (!c.added) continue;
    const MapEffect& e = loader.effects.vEff[0];
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 40);
    EXPECT_EQ(e.loop, c.loop) << c.value;
    EXPECT_EQ(e.loopCount, c.loopCount) << c.value;
    EXPECT_EQ(e.typeEff, c.typeEff) << c.value;
  }
  loader.effects.clear();
  // With graphics at 1, eff is dropped while beff still lands in its own list.
  loader.graphics = 1;
  loader.keyValueAction("eff", "1.2.30.40");
  loader.keyValueAction("beff", "6");
  EXPECT_TRUE(loader.effects.vEff.empty());
  EXPECT_EQ(loader.effects.vBgEffect, std::vector<int32_t>{6});
}

TEST_F(MapTest, ExitsTheClientMustNotOfferAreDroppedWithoutLabel) {
  struct Case { int mapId; int gender; ExitSpec exit; bool kept; };
  // The limits are tested from both sides: on home maps minX 24 goes and 25 stays, in the air minY
  // 151 goes and 150 stays. A private exit has isEnter and isOffline set; map 0 keeps its own for
  // gender 0 but not for gender 1.
  const Case cases[] = {
      {21, 0, {10, 100, 48, 240}, false},  // edge of a home map
      {22, 0, {24, 100, 48, 240}, false},
      {23, 0, {25, 100, 48, 240}, true},
      {5, 0, {10, 100, 48, 240}, true},
      {0, 1, {300, 200, 360, 240, true, true}, false},  // another race's private exit
      {0, 0, {300, 200, 360, 240, true, true}, true},
      {7, 1, {300, 200, 360, 240, true, true}, true},
      {14, 0, {300, 200, 360, 240, true, true}, false},
      {45, 0, {300, 151, 360, 240}, false},  // low exit of an in-air map
      {45, 0, {300, 150, 360, 240}, true},
  };
  for (const auto& c : cases) {
    // Exits are filtered while the map loads, so the gender has to be set before enter().
    main().world().myCharz()->cgender = c.gender;
    MapInfoSpec info;
    info.exits = {c.exit};
    enter(c.mapId, info);
    SCOPED_TRACE("map " + std::to_string(c.mapId) + " minX " + std::to_string(c.exit.minX));
    EXPECT_EQ(main().tileMap().vGo.size(), c.kept ? 1 : 0);
    EXPECT_EQ(main().popUps().vPopups.size(), c.kept ? 1 : 0);
  }
}

TEST_F(MapTest, LabelsStandWhereEachKindOfExitPutsThem) {
  struct Case { int mapId; ExitSpec exit; int x, y, action; };
  // An entrance has its label at the middle, (400 + 460) / 2 = 430, and 16 above its top, 192 - 16
  // = 176; a top at 0 would give -16, and 32 is used instead. The walking exit at the left edge
  // gets x 0 and y 120 - 24 = 96. In the air on map 47 the action is to walk even with isEnter
  // set.
  const Case cases[] = {
      {5, {0, 120, 48, 240}, 0, 96, Waypoint::ACTION_WALK},
      {5, {400, 192, 460, 240, true}, 430, 176, Waypoint::ACTION_GO},
      {5, {400, 0, 460, 240, true}, 430, 32, Waypoint::ACTION_GO},
      {40, {400, 192, 460, 240, true}, 400, 176, Waypoint::ACTION_GO},  // training map
      {45, {50, 100, 150, 140}, 100, 92, Waypoint::ACTION_WALK},       // in air, left
      {47, {200, 100, 300, 140, true}, 250, 116, Waypoint::ACTION_WALK},
  };
  for (const auto& c : cases) {
    MapInfoSpec info;
    info.exits = {c.exit};
    enter(c.mapId, info);
    ASSERT_EQ(main().popUps().vPopups.size(), 1) << c.mapId;
    const auto& p = main().popUps().vPopups.elementAt(0);
    EXPECT_EQ(p->cx, c.x) << c.mapId;
    EXPECT_EQ(p->cy, c.y) << c.mapId;
    EXPECT_TRUE(p->isWayPoint);
    EXPECT_EQ(p->action, c.action) << c.mapId;
    EXPECT_EQ(p->waypoint.lock(), main().tileMap().vGo.elementAt(0)) << c.mapId;
  }
}

TEST_F(MapTest, ACharacterArrivingLowIsLiftedAndShiftedRight) {
  const int pxh = H * 24;
  // The map is 16 * 24 = 384 high, so 284 is the first height that is lifted and 283 is not.
  for (int cy : {pxh - 100, pxh - 101}) {
    MapInfoSpec info;
    info.cx = 200;
    info.cy = static_cast<int16_t>(cy);
    // Sent commands add up over both rounds, so the moves are counted from here.
    const int movesBefore = sent.count(-7);
    auto me = main().world().myCharz();
    me->isFlyUp = false;
    enter(5, info);
    const bool lifted = cy >= pxh - 100;
    EXPECT_EQ(me->isFlyUp, lifted) << cy;
    EXPECT_GE(me->cx, 200);
    // The shift may be anything from 0 to 80. A move is sent only if x really changed, so the
    // count expected next depends on the result.
    EXPECT_LE(me->cx, lifted ? 280 : 200);
    EXPECT_EQ(sent.count(-7) - movesBefore, lifted && me->cx != 200 ? 1 : 0);
  }
}

TEST_F(MapTest, AFailingMapInformationLeavesNoBlackScreen) {
  // The grid file is in place, so it is the map information alone that fails; the load still has
  // to send its finish and leave the loading state.
  writeGrid(5);
  MapInfoSpec info;
  info.mobs = {{0, 300, 240}};
  Message whole = test::mapEntry(5, info);
  ByteArray cut = whole.dis->buffer;
  cut.resize(cut.size() - 20);  // ends inside the monster
  Message msg(static_cast<int8_t>(-24), cut);
  main().controller().onMessage(msg);

  EXPECT_EQ(sent.count(-39), 1);
  EXPECT_FALSE(main().world().isLoadingMap);
  EXPECT_FALSE(main().gameCanvas().isLoading);
  EXPECT_EQ(main().gameCanvas().currentScreen, &main().gameScr());
}

TEST_F(MapTest, TileSetsAndTheServersGridReplaceWhatWasLoaded) {
  // The layout is the number of sets, then for a set its number of groups, and for a group a
  // 32-bit type, a count and that many graphic bytes.
  myWriter sets;
  sets.writeByte(2);
  sets.writeByte(1);  // set 1: one group
  sets.writeInt(TileMap::T_TOP);
  sets.writeByte(1);
  sets.writeByte(5);
  sets.writeByte(2);  // set 2: two groups
  sets.writeInt(TileMap::T_LEFT);
  sets.writeByte(0);
  sets.writeInt(TileMap::T_BOTTOM);
  sets.writeByte(2);
  sets.writeByte(5);
  sets.writeByte(-1);  // graphic 255
  Message tiles(static_cast<int8_t>(-82), *sets.getData());
  main().controller().onMessage(tiles);
  const TileMap& tm = main().tileMap();
  ASSERT_EQ(tm.tileType.size(), 2u);
  EXPECT_EQ(tm.tileType[1], (std::vector<int32_t>{TileMap::T_LEFT, TileMap::T_BOTTOM}));
  // Graphic bytes are kept signed, so 255 is stored as -1. The lookup must still match it with a
  // 255 in the grid, which cell (1, 0) checks below.
  EXPECT_EQ(tm.tileIndex[1][1], (std::vector<int32_t>{5, -1}));

  auto gridAnswer = [](int width, int height, int cells) {
    myWriter w;
    w.writeByte(10);
    w.writeByte(width);
    w.writeByte(height);
    for (int i = 0; i < cells; ++i) w.writeByte(i % 2 ? 255 : 5);
    MapInfoSpec{}.write(w);
    w.writeByte(1);  // a double map
    return Message(static_cast<int8_t>(-28), *w.getData());
  };
  // Set 1 has graphic 5 as T_TOP and set 2 has it as T_BOTTOM, so T_BOTTOM at cell (0, 0) proves
  // that tileID 2 means the second set.
  main().tileMap().tileID = 2;
  Message good = gridAnswer(4, 2, 8);
  main().controller().onMessage(good);
  EXPECT_EQ(tm.tmw, 4);
  EXPECT_TRUE(tm.isMapDouble);
  EXPECT_EQ(tm.tileTypeAt(0, 0), TileMap::T_BOTTOM);
  EXPECT_EQ(tm.tileTypeAt(1, 0), TileMap::T_BOTTOM);
  EXPECT_EQ(sent.count(-39), 1);

  // Says 200 x 200 cells, sends 8: refused without reading past the message.
  Message bad = gridAnswer(200, 200, 8);
  // 200 * 200 would need 40000 cells. The refusal leaves maps empty, so neither the 4 x 2 grid nor
  // a half-read one stays.
  main().controller().onMessage(bad);
  EXPECT_TRUE(tm.maps.empty());
}

TEST_F(MapTest, CameraStartsOnTheCharacterInsideTheMap) {
  GameCanvas& canvas = main().gameCanvas();
  canvas.w = 320;
  canvas.h = 180;
  main().tileMap().setGrid(W, H, std::vector<uint8_t>(W * H, 0));
  auto me = main().world().myCharz();
  me->cdir = 1;
  struct Case { int cx, cy, cmx, cmy; };
  // Facing right moves the view 53 pixels ahead, 500 - 160 + 53 = 393, and the character stands
  // 120 of 180 pixels down. The low limits are 24, one tile, and 0; the high ones are 39 * 24 -
  // 320 = 616 and 15 * 24 - 180 = 180.
  const Case cases[] = {
      {500, 300, 500 - 160 + 53, 300 - 120},
      {10, 10, 24, 0},                                      // clamped low
      {5000, 5000, (W - 1) * 24 - 320, (H - 1) * 24 - 180}, // clamped high
  };
  GameScr& scr = main().gameScr();
  for (const auto& c : cases) {
    me->cx = c.cx;
    me->cy = c.cy;
    scr.loadCamera(false, -1, -1);
    EXPECT_EQ(scr.cmx, c.cmx) << c.cx;
    EXPECT_EQ(scr.cmy, c.cmy) << c.cy;
    // Target and position are equal, so the camera has no distance left to glide.
    EXPECT_EQ(scr.cmtoX, scr.cmx);
  }
}

// A door in the middle of a village with the map's edge exits out of view: the door's own
// label decides, not the others'.
TEST_F(MapTest, AnEntranceCountsThoughOtherExitsAreOutOfView) {
  MapInfoSpec info;
  info.exits = {{0, 120, 48, 240, false, false, "Rừng"}, {1300, 120, 1348, 240, false, false, "Núi"},
                {400, 192, 460, 240, true, true, "Nhà của Mây"}};
  enter(5, info);
  auto me = main().world().myCharz();
  me->cx = 430;
  me->cy = 240;
  main().gameCanvas().w = 320;
  main().gameCanvas().h = 180;
  // The view spans x 300 to 620, so the edge exits at 0 and 1300 lie outside it while the door at
  // 400 is inside.
  main().gameScr().cmx = 300;
  main().gameScr().cmy = 0;
  const auto door = me->isInEnterOfflinePoint(main().tileMap(), main().popUps(), main().gameScr().view());
  ASSERT_TRUE(door);
  EXPECT_EQ(door, main().tileMap().vGo.elementAt(2));
  EXPECT_FALSE(main().popUps().vPopups.elementAt(1)->isPaint);
  main().actions().useExit(door, Waypoint::ACTION_GO);
  EXPECT_EQ(sent.count(-33), 1) << "a door into one's own map asks for it";
}

TEST_F(MapTest, GoingThroughAnEntranceRequestsTheMapOnlyWhenInsideAndLabelled) {
  MapInfoSpec info;
  info.exits = {{400, 192, 460, 240, true, false, "Nhà"}};
  enter(5, info);
  auto me = main().world().myCharz();
  auto exit = main().tileMap().vGo.elementAt(0);
  auto label = main().popUps().vPopups.elementAt(0);

  me->cx = 430;
  me->cy = 240;
  main().gameCanvas().w = 320;
  main().gameCanvas().h = 180;
  main().gameScr().cmx = 2000;  // the label is out of view: the entrance check answers none
  main().gameScr().cmy = 0;
  // The view is taken anew at each call, so moving the camera is enough to change the answer.
  auto inOnline = [&] { return me->isInEnterOnlinePoint(main().tileMap(), main().popUps(), main().gameScr().view()); };
  EXPECT_EQ(inOnline(), nullptr);
  EXPECT_FALSE(label->isPaint);
  main().gameScr().cmx = 300;
  EXPECT_EQ(inOnline(), exit);
  EXPECT_EQ(me->isInEnterOfflinePoint(main().tileMap(), main().popUps(), main().gameScr().view()), nullptr);

  Actions& actions = main().actions();
  actions.useExit(label->waypoint.lock(), label->action);
  EXPECT_EQ(sent.count(-23), 1);
  EXPECT_TRUE(main().world().ischangingMap);
  EXPECT_TRUE(main().world().isLockKey);

  // Away from it: walk there, and arriving goes through.
  main().world().ischangingMap = false;
  me->cx = 100;
  actions.useExit(label->waypoint.lock(), label->action);
  EXPECT_EQ(sent.count(-23), 1);
  EXPECT_TRUE(me->hasCurrentMovePoint);
  // The walk ends at the middle of the exit, (400 + 460) / 2 = 430, on its bottom edge, 240.
  EXPECT_EQ(me->currentMovePoint.xEnd, 430);
  EXPECT_EQ(me->currentMovePoint.yEnd, 240);
  EXPECT_EQ(me->cdir, 1);
  // Arriving goes through: the command asks for the map once the character stands inside.
  ASSERT_TRUE(me->endMovePointCommand);
  me->cx = 430;
  // The command is taken out of the member before it runs, so the character no longer holds it and
  // it cannot fire a second time.
  std::exchange(me->endMovePointCommand, nullptr)();
  EXPECT_EQ(sent.count(-23), 2);
}

TEST_F(MapTest, ACommandOfAnOldMapsExitDoesNothing) {
  MapInfoSpec info;
  info.exits = {{400, 192, 460, 240, true, false, "Nhà"}};
  enter(5, info);
  // This keeps the label alive past the map change, but not its exit: the label refers to that
  // weakly, so lock() gives null afterwards and useExit must neither walk nor send.
  auto label = main().popUps().vPopups.elementAt(0);
  enter(6, MapInfoSpec{});  // the exit is gone
  main().world().myCharz()->hasCurrentMovePoint = false;
  main().actions().useExit(label->waypoint.lock(), label->action);
  EXPECT_FALSE(main().world().myCharz()->hasCurrentMovePoint);
  EXPECT_EQ(sent.count(-23), 0);
}

}  // namespace
}  // namespace kvo

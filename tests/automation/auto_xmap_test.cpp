// Route travel inside a whole variant: the destination menu and its panel start a journey,
// the transport panel of a real capsule saves the way back before the pick goes out, travel's
// own capsule list is swallowed, and the information lines that end a journey.
#include <gtest/gtest.h>

#include "automation/AutoXmap.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/support/HandlerHarness.h"
#include "protocol/support/RecordingSession.h"
#include "shell/game/GameScr.h"
#include "shell/support/HeadlessVariant.h"
#include "wire/Commands.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/formats/WorldData.h"

namespace kvo::test {
namespace {

using dispatch::Payload;

class AutoXmapTest : public ::testing::Test {
 protected:
  AutoXmapTest() {
    main().service().setSession(&sent);
    main().tileMap().mapID = 5;
  }
  Main& main() { return *v.main; }
  AutoXmap& travel() { return main().autoXmap(); }
  void dispatch(int8_t cmd, const Payload& p) {
    Message msg(cmd, p.bytes());
    main().controller().onMessage(msg);
  }
  std::vector<std::string> menuCaptions() {
    std::vector<std::string> out;
    if (const auto& menu = main().gameScr().menu)
      for (const auto& e : menu->entries) out.push_back(e.caption);
    return out;
  }
  void chooseMenuEntry(size_t i) {
    auto pick = main().gameScr().menu->entries.at(i).choose;
    main().gameScr().menu.reset();
    pick();
  }

  HeadlessVariant v;
  RecordingSession sent;
};

TEST_F(AutoXmapTest, TheDestinationMenuListsTheGroupsThenTheirMapsAndAPickStartsTheJourney) {
  main().world().myCharz()->cgender = 1;
  travel().ShowXmapMenu();
  const auto groups = menuCaptions();
  ASSERT_EQ(groups.size(), 7u);
  chooseMenuEntry(2);  // the planet of gender 1: its home map 22 stays, 21 and 23 are gone
  const auto maps = menuCaptions();
  EXPECT_EQ(maps.at(1), formats::WorldData::builtin().mapName(22) + " [22]");
  EXPECT_TRUE(travel().IsMapTransAsXmap);
  chooseMenuEntry(3);
  EXPECT_TRUE(travel().IsXmapRunning);
  EXPECT_EQ(travel().controller().IdMapEnd, 8) << maps.at(3);
  EXPECT_EQ(sent.count(cmd::toServer::MAP_SELECT), 0) << "travel's own panel asks the server nothing";
}

TEST_F(AutoXmapTest, ARealCapsulesPanelSavesTheWayBackBeforeThePickGoesOut) {
  dispatch(-91, Payload().b(2).t("Về nhà").t("").t("Làng Mây Khởi").t(""));
  EXPECT_EQ(menuCaptions(), (std::vector<std::string>{"Về nhà", "Làng Mây Khởi"}));
  EXPECT_FALSE(travel().IsMapTransAsXmap);
  chooseMenuEntry(1);
  EXPECT_EQ(travel().IdMapCapsuleReturn, 5);
  EXPECT_EQ(sent.last(cmd::toServer::MAP_SELECT), (ByteArray{1}));
  EXPECT_FALSE(travel().IsXmapRunning);

  // Travel's own capsule: its list is not shown, and the switch tells the build it came.
  main().gameScr().menu.reset();
  travel().IsShowPanelMapTrans = false;
  dispatch(-91, Payload().b(1).t("Về nhà").t(""));
  EXPECT_FALSE(main().gameScr().menu.has_value());
  EXPECT_TRUE(travel().IsShowPanelMapTrans);
}

TEST_F(AutoXmapTest, InformationLinesThatEndAJourney) {
  struct Case {
    const char* line;
    bool running;
    bool ends;
  } cases[] = {
      {AutoXmap::CANNOT_GO_YET, true, true},
      {"Bạn chưa thể đến khu vực này lúc này", true, false},  // only the exact line
      {"Đang bật Chức Năng Bảo Vệ", true, true},
      {"Đã hủy XMAP", true, true},
      {"Đã hủy xmap", false, false},  // no journey to end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    travel().IsXmapRunning = c.running;
    travel().controller().WayXmap = std::vector<int>{5, 4};
    travel().Info(c.line);
    EXPECT_EQ(travel().IsXmapRunning, c.running && !c.ends);
    EXPECT_EQ(travel().controller().WayXmap.has_value(), !c.ends);
  }
}

}  // namespace
}  // namespace kvo::test

// The side panel on the game screen of a whole (headless) application: it opens with its key
// or its button, has the keys while shown, switches tabs and entries by key and by tap, runs
// an entry's commands (the requests they send), takes typed text into its input line, hides
// on a tap to its right, and a map load or the reset to the login screen closes it.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/DrawCommand.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/support/RecordingSession.h"
#include "shell/Command.h"
#include "shell/VoiceClient.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/MsgDlg.h"
#include "shell/panel/Panel.h"
#include "automation/ModFunc.h"
#include "wire/messages/Shop.h"
#include "wire/messages/Fields.h"
#include "wire/messages/Play.h"
#include "shell/support/ShellFixture.h"
#include "voice/VoiceChat.h"
#include "voice/VoiceUI.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/map_builder.h"

namespace kvo::test {
namespace {

class PanelTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start();
    runUntilUp();
    v1().service().setSession(&sent);
    World& w = v1().world();
    ItemTemplate potion;
    potion.id = 8;
    potion.type = 6;
    potion.name = "Bình hồi máu";
    w.itemTemplates.add(potion);
    auto me = w.myCharz();
    me->cName = "Người Thử";
    me->cx = 600;
    me->cy = 240;
    auto item = std::make_shared<Item>();
    item->template_ = w.itemTemplates.get(8);
    item->quantity = 5;
    item->indexUI = 0;
    me->arrItemBag = {item};
    w.zones = {{0, 1, 50}, {1, 0, 50}};
    v1().tileMap().zoneID = 0;
    v1().gameScr().switchToMe();
    frames(2);
  }

  Panel& panel() { return v1().panel(); }
  nlohmann::json state() {
    nlohmann::json out;
    panel().dumpState(out);
    return out["panel"];
  }
  // Taps the middle of a text the last frame drew (a tab, an entry, a command).
  void tapText(const std::string& text) {
    frames(1);
    for (const DrawCommand& cmd : v1().g().commands()) {
      const auto* s = std::get_if<DrawString>(&cmd);
      if (!s || s->text != text) continue;
      tap(s->x, s->y + 4);
      return;
    }
    FAIL() << "\"" << text << "\" was not drawn";
  }
  bool drawn(const std::string& text) {
    frames(1);
    const auto all = drawnStrings(v1());
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  RecordingSession sent;
};

TEST_F(PanelTest, ItsKeyOpensItOnTheGameScreenAndItHasTheKeysWhileShown) {
  key(SDLK_i);
  ASSERT_TRUE(panel().isShown());
  EXPECT_EQ(state()["tab"], "bag");
  EXPECT_TRUE(drawn("Hành trang"));
  EXPECT_FALSE(drawn("Đổi")) << "no switch button while the panel is open";

  const auto me = v1().world().myChar;
  key(SDLK_RIGHT);
  EXPECT_EQ(state()["tab"], "character");
  EXPECT_EQ(me->statusMe, Char::A_STAND) << "the arrows are the panel's, the character stays";
  key(SDLK_LEFT);
  key(SDLK_LEFT);
  EXPECT_EQ(state()["tab"], "mod") << "the tabs wrap around";
  key(SDLK_ESCAPE);
  EXPECT_FALSE(panel().isShown());

  // Off the game screen the key is a key like any other.
  v1().loginScr().switchToMe();
  key(SDLK_i);
  EXPECT_FALSE(panel().isShown());
}

// The game's options end with the rows of the features: variant 1's voice chat opens its
// settings from there.
TEST_F(PanelTest, TheOptionsTabEndsWithTheFeaturesMenuRowsEachOpeningItsOwn) {
  panel().show("sound");
  EXPECT_EQ(state()["rows"], 4);  // sound, effects, music, then voice chat's row
  key(SDLK_DOWN);
  key(SDLK_DOWN);
  key(SDLK_DOWN);
  EXPECT_EQ(state()["entry"], "Talk - Cấu hình mic");
  EXPECT_EQ(state()["commands"], nlohmann::json({"Mở"}));
  key(SDLK_RETURN);  // its one command at once
  ASSERT_NE(app->voiceClient(), nullptr);
  EXPECT_TRUE(app->voiceClient()->chat().ui().menuOpen);
  EXPECT_FALSE(panel().isShown()) << "the voice settings have the screen";
}

TEST_F(PanelTest, TapsPickTabsEntriesAndCommandsAndATapToItsRightHidesIt) {
  tapText("Hành");  // the open button
  ASSERT_TRUE(panel().isShown());
  tapText("Khu vực");
  EXPECT_EQ(state()["tab"], "zones");
  EXPECT_EQ(sent.count(29), 1) << "the zone list is asked for";
  EXPECT_EQ(state()["entry"], "Khu 0 (bạn ở đây)") << "the own zone is selected";
  EXPECT_EQ(state()["commands"], nlohmann::json({"Làm mới"}));
  tapText("Khu 1");
  EXPECT_EQ(state()["entry"], "Khu 1");
  tapText("Vào khu");
  ASSERT_EQ(sent.count(21), 1);
  EXPECT_EQ(sent.last(21), ByteArray{1});

  const int right = v1().gameCanvas().w - 10;
  tap(right, 150);
  EXPECT_FALSE(panel().isShown());
  EXPECT_EQ(v1().world().myChar->hasCurrentMovePoint, false) << "the tap that hid it does not walk";
}

TEST_F(PanelTest, AListThatComesWhileThePanelIsShownLeavesItOnItsTab) {
  v1().controller().setStage(Stage::InGame);
  messages::ZoneList zones;
  zones.zones = {{0, 3, 50}, {1, 0, 50}, {2, 7, 50}};
  auto zoneList = [&] {
    Message m(static_cast<int8_t>(29), messages::encode(zones));
    v1().controller().onMessage(m);
  };
  // Passed through on the way to the friends: its answer comes once the keys are on.
  panel().show("zones");
  key(SDLK_RIGHT);
  ASSERT_EQ(state()["tab"], "friends");
  zoneList();
  frames(1);
  EXPECT_EQ(state()["tab"], "friends");
  EXPECT_EQ(v1().world().zones.size(), 3u) << "the list is kept for its tab";

  // Hidden, the server's list opens the panel on it.
  panel().hide();
  zoneList();
  frames(1);
  EXPECT_TRUE(panel().isShown());
  EXPECT_EQ(state()["tab"], "zones");
}

TEST_F(PanelTest, TheBagUsesAnItemAndThrowsOneAwayAfterAsking) {
  key(SDLK_i);
  ASSERT_EQ(state()["commands"], nlohmann::json({"Dùng", "Vứt bỏ", "Thêm vào AutoItem"}));
  key(SDLK_RETURN);  // into the commands
  key(SDLK_RETURN);  // the first: use
  ASSERT_EQ(sent.count(-43), 1);
  EXPECT_EQ(sent.last(-43), (ByteArray{0, 1, 0}));
  key(SDLK_RETURN);
  key(SDLK_RIGHT);
  key(SDLK_RETURN);  // throw away: asks first
  EXPECT_EQ(sent.count(-43), 1);
  GameCanvas& c = v1().gameCanvas();
  ASSERT_EQ(c.currentDialog, c.msgdlg.get());
  ASSERT_TRUE(c.msgdlg->left);
  c.msgdlg->left->performAction();
  ASSERT_EQ(sent.count(-43), 2);
  EXPECT_EQ(sent.last(-43), (ByteArray{1, 1, 0}));
  EXPECT_EQ(c.currentDialog, nullptr);
}

// The automation's commands on a bag item: each edit goes through the automatic items, says
// what it did and turns the command into its opposite.
TEST_F(PanelTest, TheBagOffersTheAutomaticUseAndTheFilterOfAnItem) {
  ModFunc& hub = v1().modFunc();
  hub.isFilterItem = true;
  panel().show("bag");
  EXPECT_EQ(state()["commands"], nlohmann::json({"Dùng", "Vứt bỏ", "Thêm vào AutoItem", "Thêm vào DS lọc"}));
  tapText("Thêm vào AutoItem");
  EXPECT_EQ(v1().mapState().info1.last(), "Đã thêm Bình hồi máu vào Auto Item");
  ASSERT_EQ(hub.listItemAuto.size(), 1u);
  EXPECT_EQ(hub.listItemAuto[0].id, 8);
  tapText("Thêm vào DS lọc");
  EXPECT_EQ(v1().mapState().info1.last(), "Đã thêm Bình hồi máu vào DS lọc đồ");
  EXPECT_EQ(state()["commands"], nlohmann::json({"Dùng", "Vứt bỏ", "Xoá khỏi AutoItem", "Xóa khỏi DS lọc"}));
  tapText("Xoá khỏi AutoItem");
  EXPECT_EQ(v1().mapState().info1.last(), "Đã xóa Bình hồi máu khỏi Auto Item");
  EXPECT_TRUE(hub.listItemAuto.empty());
  hub.isFilterItem = false;
  EXPECT_EQ(state()["commands"], nlohmann::json({"Dùng", "Vứt bỏ", "Thêm vào AutoItem"})) << "the filter is off";
  EXPECT_EQ(sent.count(-43), 0) << "nothing was used or thrown away";
}

// The shop the server opens: its own buy commands by currency, and bulk buying only for an
// entry priced in a special currency.
TEST_F(PanelTest, TheShopBuysOneAndOffersBulkBuyingOnlyForASpecialCurrency) {
  World& w = v1().world();
  ItemTemplate gold, big;
  gold.id = 9;
  gold.iconID = 109;
  gold.name = "Vàng";
  w.itemTemplates.add(gold);
  big.id = 17;
  big.name = "Bình hồi máu lớn";
  w.itemTemplates.add(big);
  v1().controller().setStage(Stage::InGame);
  auto open = [&](const messages::ShopPanel& shop) {
    Message m(static_cast<int8_t>(-44), messages::encode(shop));
    v1().controller().onMessage(m);
    frames(1);
  };
  messages::ShopPanel special;
  special.type = messages::ShopPanel::SPECIAL;
  messages::ShopItem priced, free;
  priced.templateId = 8;
  free.templateId = 17;
  priced.iconSpec = free.iconSpec = 109;
  priced.buySpec = 20;
  free.buySpec = 0;
  special.tabs = {{"Đổi\nđặc biệt", {priced, free}}};
  open(special);
  ASSERT_TRUE(panel().isShown());
  EXPECT_EQ(state()["tab"], "shop");
  EXPECT_TRUE(drawn("20 Vàng")) << "the price in its currency";
  EXPECT_EQ(state()["commands"], nlohmann::json({"Mua", "Mua 20 lần", "Mua 50 lần", "Mua 100 lần"}));
  tapText("Mua");
  ASSERT_EQ(sent.count(6), 1);
  EXPECT_EQ(sent.last(6), (ByteArray{3, 0, 8, 0, 0}));
  v1().modFunc().canUpdate = true;  // as after a map load
  tapText("Mua 20 lần");
  frames(3);
  EXPECT_TRUE(v1().modFunc().isAutoBuying);
  EXPECT_GE(sent.count(6), 2) << "the bulk buying sends from the steps";
  EXPECT_EQ(sent.last(6), (ByteArray{3, 0, 8, 0, 0}));
  tapText("Bình hồi máu lớn");
  EXPECT_EQ(state()["commands"], nlohmann::json::array()) << "a price of nothing: not for sale";

  messages::ShopPanel money;
  messages::ShopItem potion;
  potion.templateId = 8;
  potion.buyCoin = 30;
  money.tabs = {{"Thuốc", {potion}}};
  open(money);
  EXPECT_EQ(state()["commands"], nlohmann::json({"Mua bằng vàng"}));
}

TEST_F(PanelTest, TheInputLineTakesTheKeysAndTheTextFirst) {
  panel().show("chat");
  tapText("Chat thế giới");
  ASSERT_TRUE(panel().inputOpen());
  inject(RawInput::typed("Xin chào i"));
  key(SDLK_i);  // a letter of the line, not the panel's key
  EXPECT_TRUE(panel().isShown());
  key(SDLK_RETURN);
  ASSERT_EQ(sent.count(-71), 1);
  myWriter expected;
  expected.writeUTF("Xin chào i");
  EXPECT_EQ(sent.last(-71), *expected.getData());
  EXPECT_FALSE(panel().inputOpen());

  tapText("Chat bản đồ");
  inject(RawInput::typed("thôi"));
  key(SDLK_ESCAPE);
  EXPECT_FALSE(panel().inputOpen());
  EXPECT_TRUE(panel().isShown()) << "Esc closes the line, then the panel";
  EXPECT_EQ(sent.count(44), 0);
}

TEST_F(PanelTest, AMapLoadAndTheResetToTheLoginScreenCloseIt) {
  panel().show("zones");
  v1().controller().setStage(Stage::InGame);
  MapInfoSpec info;
  Message entry = mapEntry(1, info);
  v1().controller().onMessage(entry);
  EXPECT_FALSE(panel().isShown());
  EXPECT_TRUE(v1().world().zones.empty()) << "the old map's zones are gone";

  panel().show("quest");
  GameCanvas& c = v1().gameCanvas();
  c.doResetToLoginScr(v1().loginScr());
  EXPECT_FALSE(panel().isShown());
  EXPECT_EQ(state()["tab"], "bag");
}

}  // namespace
}  // namespace kvo::test

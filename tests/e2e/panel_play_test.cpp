// The side panel against the local server, played with the keys: the bag's potion and a thrown
// away item, another zone from the zone list, the first quest to its second step through the
// quest's way to the hint, a friend added by name and a private line the friend receives, a
// skill put on key slot 3 from the skill list that the server still has after a restart.
// Every tab leaves a picture in the build tree (panel-<tab>.png) for a look.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "automation/IntrinsicText.h"
#include "automation/ModFunc.h"
#include "e2e/support/PlayFixture.h"
#include "game/Actions.h"
#include "platform/RawInput.h"
#include "protocol/ISessionControl.h"
#include "protocol/Service.h"
#include "server/client/GameSteps.h"
#include "server/client/TestClient.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "wire/messages/Play.h"
#include "world/MapState.h"
#include "world/SkillSlots.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class PanelPlay : public PlayFixture {
 protected:
  Main& enterGame(const std::string& name) {
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    return m;
  }
  nlohmann::json panelState(Main& m) {
    nlohmann::json out;
    m.panel().dumpState(out);
    return out["panel"];
  }
  void key(int32_t sdlKey) {
    engine->inject(RawInput::key(RawInput::Kind::KeyDown, sdlKey));
    engine->inject(RawInput::key(RawInput::Kind::KeyUp, sdlKey));
    frames(2);
  }
  void type(const std::string& text) {
    engine->inject(RawInput::typed(text));
    frames(1);
  }
  // With the keys: the tab (Left/Right from wherever the panel is), then the entry (Up/Down).
  void choose(Main& m, const std::string& tab, const std::string& entry = {}) {
    if (!m.panel().isShown()) key(SDLK_i);
    for (int i = 0; i < 20 && panelState(m)["tab"] != tab; ++i) key(SDLK_RIGHT);
    ASSERT_EQ(panelState(m)["tab"], tab);
    if (entry.empty()) return;
    ASSERT_TRUE(runUntil([&] { return panelState(m)["rows"].get<int>() > 0; })) << "the " << tab << " list stays empty";
    for (int i = 0; i < 12 && panelState(m)["entry"] != entry; ++i) key(SDLK_UP);
    for (int i = 0; i < 30 && panelState(m)["entry"] != entry; ++i) key(SDLK_DOWN);
    ASSERT_EQ(panelState(m)["entry"], entry);
  }
  // Enter into the entry's commands, Right to the one with this caption, Enter.
  void command(Main& m, const std::string& caption) {
    const auto commands = panelState(m)["commands"];
    const auto at = std::find(commands.begin(), commands.end(), caption);
    ASSERT_NE(at, commands.end()) << caption << " is not among " << commands.dump();
    key(SDLK_RETURN);
    if (commands.size() == 1) return;
    for (auto i = commands.begin(); i != at; ++i) key(SDLK_RIGHT);
    key(SDLK_RETURN);
  }
  void screenshot(Main& m, const std::string& tab) {
    choose(m, tab);
    frames(3);
    const char* buildDir = std::getenv("KVO_BUILD_DIR");
    EXPECT_TRUE(engine->saveScreenshot(std::filesystem::path(buildDir ? buildDir : ".") / ("panel-" + tab + ".png")));
  }
  int64_t quantityOf(Main& m, const std::string& name) {
    for (const auto& item : m.world().myChar->arrItemBag)
      if (item && item->template_ && item->template_->name == name) return item->quantity;
    return 0;
  }
};

TEST_F(PanelPlay, ThePotionTheThrownAwayItemAndAnotherZone) {
  Main& m = enterGame("Người Túi");
  auto me = m.world().myChar;
  // Hurt by a monster first: hit one once and stand by while it hits back.
  ASSERT_GT(m.mapState().vMob.size(), 0);
  const auto mob = m.mapState().vMob.elementAt(0);
  me->cx = mob->x + 20;
  me->cy = mob->y;
  m.actions().charMove();
  ASSERT_GT(me->vSkillFight.size(), 0);
  const auto skill = me->vSkillFight.elementAt(0);
  m.service().selectSkill(skill->template_->id);
  me->myskill = skill;
  MyVector<std::shared_ptr<Mob>> mobs;
  mobs.addElement(mob);
  m.service().sendPlayerAttack(mobs, {}, 1);
  ASSERT_TRUE(runUntil([&] { return me->cHP > 0 && me->cHP < me->cHPFull; })) << "the monster never hit back";
  const int64_t hurt = me->cHP;

  choose(m, "bag", "Bình hồi máu");
  const int64_t potions = quantityOf(m, "Bình hồi máu");
  command(m, "Dùng");
  ASSERT_TRUE(runUntil([&] { return me->cHP > hurt; })) << "HP did not rise";
  EXPECT_EQ(quantityOf(m, "Bình hồi máu"), potions - 1);

  choose(m, "bag", "Bình hồi KI");
  command(m, "Vứt bỏ");
  GameCanvas& c = m.gameCanvas();
  ASSERT_EQ(c.currentDialog, c.msgdlg.get()) << "throwing away asks first";
  c.msgdlg->left->performAction();
  ASSERT_TRUE(runUntil([&] { return quantityOf(m, "Bình hồi KI") == 0; })) << "the server kept it";
  EXPECT_TRUE(m.panel().isShown());
  for (const char* tab : {"bag", "character", "skills", "sound"}) screenshot(m, tab);

  choose(m, "zones");
  ASSERT_TRUE(runUntil([&] { return m.world().zones.size() > 1; })) << "no zone list";
  screenshot(m, "zones");
  choose(m, "zones", "Khu 1");
  command(m, "Vào khu");
  ASSERT_TRUE(runUntil([&] { return m.tileMap().zoneID == 1 && !m.world().isLoadingMap; })) << "still in zone " << m.tileMap().zoneID;
  EXPECT_FALSE(m.panel().isShown()) << "the new map closed the panel";
}

TEST_F(PanelPlay, TheQuestsSecondStepAndAPrivateLineToAFriend) {
  Main& m = enterGame("Người Tìm");
  auto me = m.world().myChar;
  ASSERT_TRUE(runUntil([&] { return me->hasTask; })) << "no quest";
  EXPECT_EQ(me->taskMaint.index, 0);
  screenshot(m, "quest");
  key(SDLK_ESCAPE);

  // Through the home map's edge into the village, where the elder stands.
  const int home = m.tileMap().mapID;
  std::shared_ptr<Waypoint> exit = m.tileMap().vGo.elementAt(0);
  me->cx = (exit->minX + exit->maxX) / 2;
  me->cy = exit->maxY;
  m.actions().useExit(exit, Waypoint::ACTION_GO);
  ASSERT_TRUE(runUntil([&] { return m.tileMap().mapID != home && !m.world().isLoadingMap; }));
  ASSERT_TRUE(runUntil([&] { return m.world().x_hint != 0; })) << "no hint in the village";
  choose(m, "quest", "1. Đến làng, nói chuyện với Già làng");
  command(m, "Chỉ đường");
  EXPECT_FALSE(m.panel().isShown()) << "the panel makes way for the walk";
  ASSERT_TRUE(runUntil([&] { return me->taskMaint.index == 1; }, 30000)) << "the elder was not reached";
  choose(m, "quest", "2. Hạ 3 Khủng long con");
  EXPECT_EQ(panelState(m)["selected"], 1);

  // A friend by name, then a private line the friend receives.
  TestClient friendClient(Wire::Tcp, ports.tcp);
  loginAsGuest(friendClient);
  const Entered other = kvo::test::createAndEnter(friendClient, "Bạn Ở Xa", 1);
  choose(m, "friends");
  command(m, "Thêm bạn");
  ASSERT_TRUE(m.panel().inputOpen());
  type("Bạn Ở Xa");
  key(SDLK_RETURN);
  ASSERT_TRUE(runUntil([&] { return !m.world().friends.empty(); })) << "no friend added";
  EXPECT_EQ(m.world().friends.front().charId, other.charId);
  choose(m, "friends", "Bạn Ở Xa");
  screenshot(m, "friends");
  command(m, "Nhắn riêng");
  type("Chào bạn, đi săn không?");
  key(SDLK_RETURN);
  const Frame line = friendClient.waitFor(cmd::toClient::MESSAGE_LOG);
  const auto got = decodeFrame<messages::MessageLogLine>(line);
  EXPECT_EQ(got.text, "Chào bạn, đi săn không?");
  EXPECT_EQ(got.name, "Người Tìm");
  EXPECT_EQ(got.kind, messages::MessageLogLine::PRIVATE);
  screenshot(m, "chat");
  EXPECT_EQ(panelState(m)["entry"], "Tới Bạn Ở Xa: Chào bạn, đi săn không?");
}

TEST_F(PanelPlay, ASkillOnKeySlotThreeOutlivesAServerRestart) {
  Main& m = enterGame("Người Nhớ");
  auto& slots = m.mapState().skillSlots.keySkill;
  ASSERT_TRUE(runUntil([&] { return slots[8] != nullptr; })) << "the shortcuts came";
  const auto whirl = slots[8];
  ASSERT_TRUE(whirl->template_);
  choose(m, "skills", whirl->template_->name);
  command(m, "Gán phím");
  EXPECT_FALSE(m.panel().isShown()) << "the panel makes way for the slot menu";
  ASSERT_TRUE(m.gameScr().menu.has_value());
  for (int i = 0; i < 2; ++i) key(SDLK_DOWN);
  key(SDLK_RETURN);
  ASSERT_EQ(slots[2], whirl) << "key slot 3";
  EXPECT_EQ(slots[8], nullptr) << "the skill left its old slot";
  // The server reads requests in order: once the zone list asked after it is back, it has the
  // new assignment.
  m.world().zones.clear();
  choose(m, "zones");
  ASSERT_TRUE(runUntil([&] { return !m.world().zones.empty(); })) << "no zone list";
  key(SDLK_ESCAPE);

  stopServer();
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ServerListScreen"); })) << "on " << screenOf(m);
  startServer();
  GameCanvas& c = m.gameCanvas();
  if (c.currentDialog == c.msgdlg.get() && c.msgdlg->right) c.msgdlg->right->performAction();
  else c.endDlg();
  ASSERT_TRUE(runUntil([&] { return m.session().isConnected() && m.serverListScreen().testConnect == 2; }));
  pressServerButton(m, ServerListScreen::CHOI);
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ChooseCharScr"); })) << "on " << screenOf(m);
  enterWithFirstCharacter(m);
  ASSERT_TRUE(runUntil([&] { return slots[2] != nullptr; })) << "the shortcuts came again";
  ASSERT_TRUE(slots[2]->template_);
  EXPECT_EQ(slots[2]->template_->id, whirl->template_->id);
  EXPECT_EQ(slots[8], nullptr);
}

// The intrinsic list's automatic reroll from its prompt: the server's master answers with no
// NPC on the map, and the reroll stops at the first result of the chosen intrinsic at the
// typed percentage or more.
TEST_F(PanelPlay, AnIntrinsicRerollStopsAtTheTypedPercentage) {
  serverConfig.fightSeed = 5;
  Main& m = enterGame("Người Mở Nội");
  choose(m, "intrinsic", "Tăng sức đánh +5 đến 15%");
  EXPECT_EQ(m.world().intrinsicName, "Chưa có nội tại");
  command(m, "Tự động mở");
  ASSERT_TRUE(m.panel().inputOpen());
  type("9");
  key(SDLK_RETURN);
  ModFunc& hub = m.modFunc();
  ASSERT_EQ(hub.paramIntrinsic, 9) << m.mapState().info1.last();
  EXPECT_EQ(panelState(m)["commands"], nlohmann::json::array({"Dừng tự động", "Mở ngẫu nhiên"}));
  std::vector<std::string> results;
  ASSERT_TRUE(runUntil(
      [&] {
        if (results.empty() || results.back() != m.world().intrinsicName) results.push_back(m.world().intrinsicName);
        return hub.paramIntrinsic == -1;
      },
      HANG_BOUND_MS))
      << "still rolling after " << results.size() << " results";
  const auto last = parseIntrinsic(m.world().intrinsicName);
  EXPECT_EQ(last.name, "Tăng sức đánh");
  ASSERT_TRUE(last.value);
  EXPECT_GE(*last.value, 9);
  EXPECT_EQ(m.mapState().info1.last(), "Mở nội tại Tăng sức đánh " + std::to_string(*last.value) + "% thành công!");
  EXPECT_GT(results.size(), 2u) << "the seed's first roll already made it";
  // No roll after the one that made it.
  frames(100);
  EXPECT_EQ(parseIntrinsic(m.world().intrinsicName).value, last.value);
  screenshot(m, "intrinsic");
}

// The second companion's tab: its record from the server, the realm block above the list,
// and closed-door training switched on (the mark, power rising) and off.
TEST_F(PanelPlay, TheSecondCompanionTrainsBehindClosedDoors) {
  Main& m = enterGame("Người Có Đệ");
  paceMs = 20;  // training counts the server's own seconds
  choose(m, "pet2", "Tên: Tiểu Sóc");
  const auto pet2 = [&] {
    nlohmann::json out;
    m.modFunc().dumpState(out);
    return out["pet2"];
  };
  EXPECT_EQ(pet2()["power"], 2000);
  EXPECT_EQ(pet2()["realm"], "Luyện Khí Tầng 1");
  EXPECT_EQ(pet2()["realmIndex"], 0);
  EXPECT_EQ(pet2()["percent"], 40);
  EXPECT_EQ(pet2()["training"], false);
  EXPECT_TRUE(drawn(m, "Luyện Khí Tầng 1"));

  command(m, "Bế quan");
  ASSERT_TRUE(runUntil([&] { return pet2()["training"] == true; })) << pet2().dump();
  ASSERT_TRUE(runUntil([&] { return drawn(m, "Luyện Khí Tầng 1 (BQ)") && drawn(m, "Xuất quan"); }));
  screenshot(m, "pet2");
  int step = 0;
  ASSERT_TRUE(runUntil(
      [&] {
        if (step++ % 25 == 0) m.service().PetInfo2();
        return pet2()["power"].get<int64_t>() > 2000;
      },
      30000))
      << "no power from training";
  choose(m, "pet2", "Trạng thái: Bế quan tu luyện");
  command(m, "Xuất quan");
  ASSERT_TRUE(runUntil([&] { return pet2()["training"] == false; }));
  EXPECT_TRUE(runUntil([&] { return drawn(m, pet2()["realm"].get<std::string>()); })) << "the mark stays";
}

}  // namespace
}  // namespace kvo::test

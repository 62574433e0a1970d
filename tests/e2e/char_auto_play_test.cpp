// The hub's character automation headless against the local server: automatic attack fights
// the focused monster without a key, the potential it earns raises HP to a typed target,
// automatic revive brings the character back in place, automatic login logs the last used of
// two saved accounts in again when the server comes back after a restart; on the wheel's map,
// reached by route travel, the wheel spins until the gold falls to its floor (the full chest
// emptied on the way), and the NPCs whose bodies have sprite sheets are drawn from the sheets
// the server sends.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <mutex>

#include "automation/AutoXmap.h"
#include "automation/Ctv2Loader.h"
#include "automation/ModFunc.h"
#include "e2e/support/PlayFixture.h"
#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"
#include "protocol/ISessionControl.h"
#include "server/client/TestClient.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "wire/messages/Login.h"
#include "world/MapState.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test {
namespace {

class CharAutoPlay : public PlayFixture {
 protected:
  // A new player in the first map with skill 7 selected and the nearest monster focused; the
  // fire key walks it into reach once.
  Main& enterAndFocus(const std::string& name) {
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    // The server counts cool-downs in its own time: game time keeps with real time.
    paceMs = 20;
    EXPECT_TRUE(runUntil([&] { return m.mapState().skillSlots.keySkill[6] != nullptr; }));
    press(SDLK_7);
    press(SDLK_TAB);
    press(SDLK_RETURN);
    return m;
  }
  void registerAccount(const std::string& user, const std::string& pass) {
    TestClient c(Wire::Tcp, ports.tcp);
    c.registerAccount(user, pass);
    ASSERT_TRUE(decodeFrame<messages::LoginAnswer>(c.waitFor(cmd::toClient::LOGIN_ANSWER)).ok);
  }
  void typedLogin(Main& m, const std::string& user, const std::string& pass) {
    pressServerButton(m, ServerListScreen::DOI_TK);
    LoginScr& login = m.loginScr();
    login.tfUser.setText(user);
    login.tfPass.setText(pass);
    login.isCheck = false;  // nothing remembered: the hub's list alone knows the accounts
    login.perform(LoginScr::LOGIN, {});
    ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); })) << "on " << screenOf(m);
  }
  // A new player past the newcomers' quest (its entrances open) travels to the wheel's map.
  Main& atTheWheel(const std::string& name) {
    startServer();
    startClient();
    Main& m = enterAsNewPlayer(name);
    passNewcomersQuest(m);
    paceMs = 20;  // game time keeps with the server's
    m.autoXmap().StartRunToMapId(ModFunc::WHEEL_MAP);
    EXPECT_TRUE(runUntil([&] {
      return m.tileMap().mapID == ModFunc::WHEEL_MAP && !m.autoXmap().IsXmapRunning && !m.world().isLoadingMap;
    }, 90000)) << "stopped on map " << m.tileMap().mapID << ", last line: " << m.mapState().info1.last();
    return m;
  }
  size_t loggedCount(const std::string& part) {
    std::lock_guard<std::mutex> lock(logMutex);
    return static_cast<size_t>(
        std::count_if(logLines.begin(), logLines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

TEST_F(CharAutoPlay, AutomaticAttackKillsTheFocusedMonsterAndItsPotentialRaisesHp) {
  Main& m = enterAndFocus("Tay Tự Đánh");
  const auto me = m.world().myChar;
  const auto mob = me->mobFocus.lock();
  ASSERT_TRUE(mob);
  m.modFunc().perform(ModFunc::A_AUTO_ATTACK);
  EXPECT_EQ(m.mapState().info1.last(), "Tự đánh [Bật]");
  ASSERT_TRUE(runUntil([&] { return mob->isDeadState(); }, 45000))
      << "monster hp " << mob->hp << " x " << mob->x << " spawn " << mob->xFirst << ", me x " << me->cx;
  m.modFunc().perform(ModFunc::A_AUTO_ATTACK);

  // The kill's potential pays for HP: the worker raises it 100 at a time to the target.
  ASSERT_GE(me->cTiemNang, 200) << "the kill gave too little potential";
  const int64_t target = me->cHPGoc + 50;
  m.modFunc().perform(ModFunc::A_POINT_PROMPT, std::string("0-False"));
  m.modFunc().SetIncreasePoint(std::to_string(target));
  ASSERT_TRUE(runUntil([&] { return m.modFunc().indexAutoPoint == -1; }, 30000))
      << "HP " << me->cHPGoc << " potential " << me->cTiemNang;
  EXPECT_GE(me->cHPGoc, target);
  EXPECT_LT(me->cHPGoc, target + 100);
  EXPECT_EQ(m.mapState().info1.last(), "Đã đạt chỉ số yêu cầu");
}

TEST_F(CharAutoPlay, AutomaticReviveBringsTheDeadCharacterBack) {
  serverConfig.mobDamagePercent = 5000;  // one blow kills
  Main& m = enterAndFocus("Kẻ Không Chết");
  const auto me = m.world().myChar;
  const int map = m.tileMap().mapID;
  m.modFunc().autoAttack = true;
  m.modFunc().autoWakeUp = true;
  bool died = false;
  ASSERT_TRUE(runUntil([&] {
    died = died || me->statusMe == Char::A_DEAD;
    return died && me->statusMe != Char::A_DEAD && me->cHP == me->cHPFull;
  }, 45000)) << "died " << died << " status " << me->statusMe << " hp " << me->cHP;
  EXPECT_EQ(m.tileMap().mapID, map) << "revived in place, not at home";
}

TEST_F(CharAutoPlay, AutomaticLoginLogsTheLastUsedAccountInAfterTheServerRestarts) {
  startServer();
  registerAccount("0911111111", "MatKhau1");
  registerAccount("0922222222", "MatKhau2");
  startClient();
  Main& m = v1();
  reachServerScreen(m);
  typedLogin(m, "0911111111", "MatKhau1");
  m.gameCanvas().doResetToLoginScr(m.serverListScreen());
  ASSERT_TRUE(runUntil([&] { return m.session().isConnected() && m.serverListScreen().testConnect == 2; }));
  typedLogin(m, "0922222222", "MatKhau2");
  ASSERT_EQ(m.modFunc().accounts.size(), 2u);
  m.rms().saveRMSString("acc", "0911111111");  // the one last used, as the account menu keeps it
  m.modFunc().isAutoLogin = true;

  // The server is still down at the client's first attempt to connect again: the server
  // screen tries again after a pause, and the automatic login goes on without the player.
  stopServer();
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "ServerListScreen") && logged("Không nối được"); }))
      << "on " << screenOf(m);
  startServer();
  ASSERT_TRUE(runUntil([&] { return onScreen(m, "CreateCharScr"); }, 30000)) << "on " << screenOf(m);
  // The login that left was the hub's: it put its account at the front of the list.
  EXPECT_EQ(m.modFunc().accounts.front().user, "0911111111");
  EXPECT_EQ(m.modFunc().accounts.size(), 2u);
}

TEST_F(CharAutoPlay, NpcsWithSheetBodiesAreDrawnFromTheServersSheetsAfterOneRequestEach) {
  Main& m = atTheWheel("Người Xem Tranh");
  // Two NPCs of the wheel's map wear the manifest's bodies: 468 on a 6 x 8 sheet, 469 on a
  // 6 x 4 one; the view follows the player to them.
  for (const auto& npc : m.mapState().vNpc)
    if (npc->body == 468 || npc->body == 469) m.modFunc().MoveTo(npc->cx, npc->cy - 1);
  ASSERT_TRUE(runUntil([&] {
    return m.ctv2Loader().scaled("ctv2_nu_ninja_6x8") && m.ctv2Loader().scaled("ctv2_lao_tieu_6x4");
  })) << "the sheets never came";
  frames(30);
  EXPECT_EQ(loggedCount("[CTv2] Yeu cau tai sprite tu server: ctv2_nu_ninja_6x8"), 1u);
  EXPECT_EQ(loggedCount("[CTv2] Yeu cau tai sprite tu server: ctv2_lao_tieu_6x4"), 1u);
  int cells = 0;
  for (const auto& c : m.g().commands())
    if (const auto* r = std::get_if<DrawRegion>(&c); r && r->srcW == Ctv2Loader::KHUNG_CAO && r->srcH == Ctv2Loader::KHUNG_CAO)
      ++cells;
  EXPECT_GE(cells, 1);
  screenshot("npc-sheet-bodies");
}

TEST_F(CharAutoPlay, TheWheelSpinsUntilTheGoldFallsToItsFloorEmptyingTheFullChestOnTheWay) {
  // Seven spins a request at 4 000 000 each: seven requests fill the chest of 50 and leave
  // 224 000 000, the emptied chest makes room, and one more request reaches the floor.
  serverConfig.startingGold = 420'000'000;
  Main& m = atTheWheel("Người Quay Số");
  const auto me = m.world().myChar;
  chat(m, "vqmm");
  bool shown = false, emptied = false;
  ASSERT_TRUE(runUntil([&] {
    if (m.modFunc().isPaintThuongDe && !shown) {
      shown = true;
      frames(2);
      screenshot("lucky-wheel");
    }
    emptied = emptied || m.mapState().info1.last() == "Đã cất hết vào rương Thượng Đế";
    return !m.modFunc().isAutoVQMM;
  }, 90000)) << "gold " << me->xu << ", last line: " << m.mapState().info1.last();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(emptied);
  EXPECT_EQ(me->xu, 196'000'000);
  EXPECT_EQ(m.mapState().info1.last(), "Đã tắt Auto VQMM (2)");
  int prizes = 0;  // the bag holds what the chest gave: more than the new player's restoratives
  for (const auto& item : me->arrItemBag)
    if (item) prizes += item->quantity;
  EXPECT_GT(prizes, 5 + 5 + 3);
}

}  // namespace
}  // namespace kvo::test

// The server list text, its stored copy, and how the server screen takes a list.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol/Controller.h"
#include "shell/VariantClient.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/MsgDlg.h"
#include "shell/ServerList.h"
#include "shell/ServerListScreen.h"
#include "shell/ServerScr.h"
#include "shell/SplashScr.h"
#include "net/NetConfig.h"
#include "shell/Command.h"
#include "shell/support/FakeSession.h"
#include "shell/support/ShellFixture.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "shell/game/GameScr.h"
#include "wire/Message.h"
#include "wire/myWriter.h"

namespace kvo::test {
namespace {

// Follows a server list from its text to a connected client. The text is a row of
// name:host:port:language entries, then the interface language and the default server's index. The
// first tests call the static functions of ServerList; the later ones start a client and feed its
// screens lists, records and messages. The reconnect tests swap in a fake session, raise flags on
// the Controller as a network thread would, and let the next frame act on them. The last groups
// cover the transport question at start-up, the picker's layout and the screen shown when
// resources are in.
TEST(ServerListText, BuiltInListIsOneVietnameseServer) {
  const auto list = ServerList::parse("mini:127.0.0.1:14445:0,0,0");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->servers.size(), 1u);
  EXPECT_EQ(list->servers[0].name, "mini");
  EXPECT_EQ(list->servers[0].host, "127.0.0.1");
  EXPECT_EQ(list->servers[0].port, 14445);
  EXPECT_EQ(list->servers[0].language, 0);
  // Counts servers per language, with the language number as index: one server of language 0 gives
  // {1, 0, 0}.
  EXPECT_EQ(list->lengthServer, (std::array<int32_t, 3>{1, 0, 0}));
  EXPECT_EQ(list->serverPriority, 0);
}

TEST(ServerListText, FieldsAreTrimmedAndPortsUseTheWholeRange) {
  // 60000 does not fit a signed 16-bit number, so the port has to be kept in something wider. The
  // last two fields are the interface language 1 and the default server -1.
  const auto list = ServerList::parse("  a : h1 : 60000 : 0 , b:h2:1:1 ,c:h3:2:2, 1 , -1 ");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->servers.size(), 3u);
  EXPECT_EQ(list->servers[0].name, "a");
  EXPECT_EQ(list->servers[0].host, "h1");
  EXPECT_EQ(list->servers[0].port, 60000);
  EXPECT_EQ(list->lengthServer, (std::array<int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(list->interfaceLanguage, 1);
  EXPECT_EQ(list->serverPriority, -1);
}

TEST(ServerListText, MalformedListsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"a:h:1,0,0", "server 0"},              // no language
      {"a:h:x:0,0,0", "port"},                // not a number
      {"a:h:70000:0,0,0", "port"},            // out of range
      {"a:h:1:zz,0,0", "language"},
      {"a:h:1:0,x,0", "interface language"},
      {"a:h:1:0,0,y", "default server"},
  };
  for (const auto& c : cases) {
    // The failure line is reached only when parse returns normally; an exception of another type
    // is not caught here and fails the test as well.
    try {
      ServerList::parse(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const ServerListError& e) {
      // Only a part of the message is compared, so its wording may change as long as it still
      // names the field at fault.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.text << ": " << e.what();
    }
  }
  // Parsing has three outcomes a caller must tell apart: a list, an empty result for text with too
  // few fields, and an exception for a malformed or oversized one.
  EXPECT_FALSE(ServerList::parse("justone"));  // fewer than two fields: nothing to do
  // This text has no comma, so by its field count alone it would give the empty result. The
  // exception shows that the size limit is applied first.
  EXPECT_THROW(ServerList::parse(std::string(ServerList::MAX_TEXT_BYTES + 1, 'a')), ServerListError);
}

TEST(ServerListStore, ScrambledCopyRoundTripsAndRejectsNonHex) {
  const std::string text = "Máy chủ:127.0.0.1:14445:0,0,0";
  const std::string stored = ServerList::scramble(text);
  EXPECT_EQ(stored.find("Máy"), std::string::npos);
  EXPECT_EQ(ServerList::unscramble(stored), text);
  std::string dashed;
  // Puts a dash before each pair of digits except the first, as in 4D-C3-A1, a form that must be
  // readable too.
  for (size_t i = 0; i < stored.size(); i += 2) dashed += (i ? "-" : "") + stored.substr(i, 2);
  EXPECT_EQ(ServerList::unscramble(dashed), text);
  // Even in length but not hexadecimal; the next one is hexadecimal but odd in length. Both give
  // an empty result, not an exception.
  EXPECT_FALSE(ServerList::unscramble("zz"));
  EXPECT_FALSE(ServerList::unscramble("abc"));  // half a byte
}

TEST(ServerListStore, StoredEntriesSkipTheBadOnesWithALogLine) {
  std::vector<std::string> log;
  // Unlike parse, which refuses the whole list for one bad entry, this keeps the good ones. Entry
  // 1 has too few parts and entry 2 has a port that is no number, so entries 0 and 3 remain.
  const auto entries = ServerList::parseStored("a:h1:100:0,broken:0,c:h3:x:0,d:h4:400:0,0,0",
                                               [&](const std::string& l) { log.push_back(l); });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].host, "h1");
  EXPECT_EQ(entries[1].port, 400);
  // The index in a log line is the position in the stored text, not in the result: the entry with
  // port 400 is number 3 in the text but 1 in the result.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Invalid server data at index 1");
  // Finding the text at position 0 means the line starts with it; the reason that follows is left
  // open.
  EXPECT_EQ(log[1].rfind("Error parsing server 2: ", 0), 0u) << log[1];
}

class ServerListScreenTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start();
    runUntilUp();
  }
  ServerListScreen& servers() { return v1().serverListScreen(); }
  bool logged(const std::string& text) const {
    for (const auto& l : logSoFar()) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(ServerListScreenTest, AMalformedPushedListKeepsTheListInUse) {
  ASSERT_TRUE(servers().GetServerList("a:h1:1:0,b:h2:2:0,0,1"));
  EXPECT_EQ(servers().nameServer, (std::vector<std::string>{"a", "b"}));
  // The broken entry comes after a good one: nothing of it may be taken.
  v1().client().getServerList("c:h3:3:0,d:h4,0,0");  // what the server's list message (-29/2) asks
  frames();
  EXPECT_EQ(servers().nameServer, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(servers().address, (std::vector<std::string>{"h1", "h2"}));
  // Names, addresses and connection marks are parallel lists with one place per server. Had the
  // good entry c been taken before d was refused, they would no longer describe a and b.
  EXPECT_EQ(servers().hasConnected.size(), 2u);
  EXPECT_TRUE(logged("giữ danh sách cũ")) << "the refusal is logged";
}

TEST_F(ServerListScreenTest, DamagedStoredListFallsBackToTheBuiltInOne) {
  // Each record fails at a later stage: the first is not hexadecimal, the second decodes to text
  // without a comma, and the third splits into fields but its entry lacks a host and a port.
  struct Case {
    std::string stored;
    const char* logLine;  // nullptr: no line expected
  } cases[] = {
      {"not hex at all", nullptr},
      {ServerList::scramble("nothing here"), nullptr},
      {ServerList::scramble("x:0,y:0,0"), "No valid servers found"},
  };
  for (const auto& c : cases) {
    v1().rms().saveRMSString("KVlink2", c.stored);
    v1().rms().saveRMSInt("svselect", 0);
    takeLog();
    servers().LoadIP();
    EXPECT_EQ(servers().nameServer, (std::vector<std::string>{"mini"})) << c.stored;
    if (c.logLine) {
      EXPECT_TRUE(logged(c.logLine)) << c.stored;
    }
  }
}

TEST_F(ServerListScreenTest, StoredSelectionBeyondTheListTakesTheDefault) {
  // Index 5 lies outside a list of three, so the default index 1 from the list's last field
  // replaces it, both in ipSelect and in the record.
  v1().rms().saveRMSInt("svselect", 5);
  ASSERT_TRUE(servers().GetServerList("a:h1:1:0,b:h2:2:0,c:h3:3:0,0,1"));
  EXPECT_EQ(servers().ipSelect, 1);
  EXPECT_EQ(v1().rms().loadRMSInt("svselect"), 1);
}

TEST_F(ServerListScreenTest, RandomDefaultStaysWithinTheLanguage) {
  std::set<int> picked;
  for (int i = 0; i < 60; ++i) {
    // The pick of the round before must go first, since a stored selection that fits the list
    // would be used instead of a new draw.
    v1().rms().deleteRecord("svselect");
    ASSERT_TRUE(servers().GetServerList("a:h1:1:0,b:h2:2:0,c:h3:3:0,0,-1"));
    picked.insert(servers().ipSelect);
  }
  // All three servers have the interface language, so each may be drawn. With even odds, the
  // chance that 60 draws miss one of them is below one in ten billion.
  EXPECT_EQ(picked, (std::set<int>{0, 1, 2}));
}

TEST_F(ServerListScreenTest, PlayCaptionFollowsTheStoredAccounts) {
  Rms& rms = v1().rms();
  EXPECT_EQ(servers().nhanNutChoi(""), "Chơi mới");
  // The record name ends in the index of the selected server, so an account kept for one server
  // does not change the caption for another.
  rms.saveRMSString("userAo" + std::to_string(servers().ipSelect), "khach123");
  EXPECT_EQ(servers().nhanNutChoi(""), "Chơi tiếp");
  // The record saved above is still there, so a named account takes precedence over it. Several
  // names, separated by commas, give the caption without a name.
  EXPECT_EQ(servers().nhanNutChoi("an"), "Chơi TK: an");
  EXPECT_EQ(servers().nhanNutChoi("a,b"), "Chơi TK");
  // A name of 30 characters is cut to its first 14 and three dots, which keeps the caption short
  // enough for a button.
  const std::string caption = servers().nhanNutChoi(std::string(30, 'x'));
  EXPECT_EQ(caption, "Chơi TK: " + std::string(14, 'x') + "...");
}

TEST_F(ServerListScreenTest, TransportButtonTogglesAndReconnectsEachTime) {
  servers().switchToMe();
  const GiaoThucMang first = NetConfig::GiaoThuc();
  servers().perform(ServerListScreen::DOI_GIAO_THUC, {});
  EXPECT_NE(NetConfig::GiaoThuc(), first);
  // The transport button is the last command of the screen, and its caption must follow the new
  // choice.
  EXPECT_EQ(servers().cmd.back()->caption, servers().nhanNutGiaoThuc());
  servers().perform(ServerListScreen::DOI_GIAO_THUC, {});
  EXPECT_EQ(NetConfig::GiaoThuc(), first);
  // A change of transport starts the connection attempts afresh: the loop is on and the count of
  // failed ones is back at 0.
  EXPECT_TRUE(servers().isAutoConect);
  EXPECT_EQ(servers().countDieConnect, 0);
}

// The server screen's auto-connect loop against a session the test answers for.
class AutoConnect : public ServerListScreenTest {
 protected:
  void SetUp() override {
    ServerListScreenTest::SetUp();
    auto fake = std::make_unique<FakeSession>();
    // The client owns the session after the move below; this pointer only looks at it and is valid
    // as long as the client keeps it.
    session = fake.get();
    v1().setSessions(std::move(fake), nullptr);
    GameCanvas& c = v1().gameCanvas();
    c.endDlg();
    // Comes after the session is replaced, so that the loop makes its first attempt on the fake
    // one, and after endDlg, so that a dialog seen later comes from the loop.
    c.doResetToLoginScr(servers());  // back on the server screen, the loop on
  }
  // What the session's threads raise; the next frame step takes it.
  void report(std::atomic<bool> Controller::*flag) {
    Controller& ctl = v1().controller();
    ctl.isMain = true;
    (ctl.*flag) = true;
  }
  std::string dialogText() {
    GameCanvas& c = v1().gameCanvas();
    if (c.currentDialog != c.msgdlg.get()) return "";
    std::string text;
    // The dialog holds its text as wrapped lines. Joining them with spaces makes the comparison
    // independent of where the canvas width breaks them.
    for (const auto& line : c.msgdlg->info) text += (text.empty() ? "" : " ") + line;
    return text;
  }
  std::string question() {
    const mResources& r = v1().resources();
    // The question begins with the same sentence that reports a lost connection on its own, so
    // tests compare the whole text to tell the two dialogs apart.
    return r.maychutathoacmatsong + ". " + r.confirmChangeServer;
  }
  FakeSession* session = nullptr;
};

TEST_F(AutoConnect, AnAnswerLaterThanTheAttemptsWaitTakesBackTheServerDownQuestion) {
  frames(ServerListScreen::ATTEMPT_STEPS + 2);
  ASSERT_EQ(dialogText(), question()) << "the attempt's wait ran out unanswered";
  // The session must already count as connected when the flag is taken, so it is set before the
  // report.
  session->connected = true;
  report(&Controller::isConnectOK);
  frames();
  EXPECT_EQ(v1().gameCanvas().currentDialog, nullptr) << dialogText();
  EXPECT_EQ(servers().testConnect, 2);
  frames();
  EXPECT_EQ(servers().flagServer, 0) << "the wait is over too";

  // Why the player was sent back here (a connection lost on the login screen) is still said
  // once connected again.
  v1().loginScr().switchToMe();
  report(&Controller::isDisconnected);
  frames();
  session->connected = false;
  const std::string lost = v1().resources().maychutathoacmatsong;
  ASSERT_EQ(dialogText(), lost);
  frames(3);
  // The first connect came from the set-up's reset to the server screen, the second from the
  // return after the lost connection.
  ASSERT_EQ(session->connects, 2) << "the server screen connects again";
  session->connected = true;
  report(&Controller::isConnectOK);
  frames();
  // Only the question is taken back by a successful connect. This notice shares its first
  // sentence, so a looser match on the text would close it as well.
  EXPECT_EQ(dialogText(), lost);
}

// The server is still down when the screen connects again after a lost connection: each
// refused attempt is tried again after a longer pause, and only when a few were refused does
// the screen ask whether to change servers. A server back within the pauses is played on.
TEST_F(AutoConnect, ARefusedAttemptIsTriedAgainAfterGrowingPausesThenTheQuestion) {
  std::vector<int> startedAt;  // frames
  auto refuseEachAttempt = [&](int frameCount) {
    for (int f = 0; f < frameCount; ++f) {
      // An attempt shows as a higher connect count after the frame. The refusal is reported after
      // that frame, so the client takes it in the next one, which adds a little to each measured
      // pause.
      const int before = session->connects;
      frames();
      if (session->connects == before) continue;
      startedAt.push_back(f);
      report(&Controller::isConnectionFail);
    }
  };
  const int pauses = 50 + 100 + 200 + 400;  // steps: 1, 2, 4 and 8 s
  // The pauses add up to 750 steps; the rest leaves room for the fifth attempt, its refusal and
  // the question.
  refuseEachAttempt(pauses + ServerListScreen::ATTEMPT_STEPS + 20);
  ASSERT_EQ(startedAt.size(), 5u) << "the first attempt and four more";
  for (size_t i = 1; i < startedAt.size(); ++i) {
    const int gap = startedAt[i] - startedAt[i - 1];
    // The shift doubles the pause each time: 50 for i = 1, then 100, 200 and 400 for i = 4. Up to
    // three more frames are allowed for taking the refusal and connecting.
    EXPECT_GE(gap, 50 << (i - 1)) << "pause " << i;
    EXPECT_LE(gap, (50 << (i - 1)) + 3) << "pause " << i;
  }
  EXPECT_EQ(dialogText(), question()) << "asked once the retries ran out";

  // "Không": keep trying this server, with the pauses from the start again; it is back.
  v1().gameCanvas().msgdlg->right->performAction();
  // Frame numbers start at 0 again in each call, so old entries would give meaningless gaps.
  startedAt.clear();
  refuseEachAttempt(60);
  ASSERT_EQ(startedAt.size(), 2u) << "at once, and again after the first pause";
  EXPECT_LE(startedAt[1] - startedAt[0], 53);
  const int before = session->connects;
  // Stops at the first new attempt, so that this one can be answered instead of refused. The
  // second pause is 100 steps and part of it has already passed, so 110 frames are enough.
  for (int f = 0; f < 110 && session->connects == before; ++f) frames();
  ASSERT_EQ(session->connects, before + 1) << "after the second pause";
  session->connected = true;
  report(&Controller::isConnectOK);
  frames(2);
  EXPECT_EQ(servers().testConnect, 2);
  EXPECT_EQ(v1().gameCanvas().currentDialog, nullptr) << dialogText();
}

}  // namespace
}  // namespace kvo::test

namespace kvo::test {
namespace {

class SplashStart : public ShellFixture {};

TEST_F(SplashStart, WithoutAnAnswerTcpIsChosenAfter600Steps) {
  start();
  runUntilUp();
  Main& m = v1();
  auto& splash = dynamic_cast<SplashScr&>(m.splashScreen());
  while (splash.splashScrStat < SplashScr::STEP_START) frames();
  // The splash counter would move on during these frames if the open question did not hold it.
  frames(5);
  EXPECT_TRUE(splash.daMoHopGiaoThuc);
  EXPECT_EQ(splash.splashScrStat, SplashScr::STEP_START) << "the counter waits for the answer";
  EXPECT_FALSE(NetConfig::DaChon());
  // A full waiting time on top of the five frames already spent, so the limit is surely passed and
  // the counter has moved on.
  frames(SplashScr::TOI_DA_CHO_GIAO_THUC);
  EXPECT_TRUE(NetConfig::DaChon());
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::TCP);
  EXPECT_GT(splash.splashScrStat, SplashScr::STEP_START);
  EXPECT_EQ(m.serverListScreen().nameServer, (std::vector<std::string>{"mini"}));
  EXPECT_EQ(m.rms().loadRMSInt("svselect"), 0);

  // Once chosen, the next start does not ask.
  stop();
  // There is no restart() in between, so this run finds the data of the first one, the chosen
  // transport included.
  start();
  runUntilUp();
  auto& again = dynamic_cast<SplashScr&>(v1().splashScreen());
  while (again.splashScrStat <= SplashScr::STEP_START) frames();
  EXPECT_FALSE(again.daMoHopGiaoThuc);
}

TEST_F(SplashStart, PickerLaysOutTwoColumnsOnNarrowCanvasesAndThreeOnWider) {
  for (const auto& [width, columns] : {std::pair{240, 2}, std::pair{270, 3}}) {
    restart();
    start();
    runUntilUp();
    Main& m = v1();
    // The size is set before the switch to the picker, so that its columns are laid out for this
    // width.
    m.gameCanvas().setCanvasSize(width, 300);
    ASSERT_TRUE(m.serverListScreen().GetServerList("a:h:1:0,b:h:2:0,c:h:3:0,d:h:4:0,0,0"));
    m.serverScr().switchToMe();
    EXPECT_EQ(m.serverScr().vecServer.size(), 4u);
    EXPECT_EQ(m.serverScr().numw, columns) << width;
    // Four servers fill two rows either way: 2 + 2 in two columns, 3 + 1 in three.
    EXPECT_EQ(m.serverScr().numh, 2) << width;
  }
}

}  // namespace
}  // namespace kvo::test

namespace kvo::test {
namespace {

class CanvasActions : public ShellFixture {};

TEST_F(CanvasActions, ResourcesInShowTheServerScreenUnlessLoggingIn) {
  start();
  runUntilUp();
  Main& m = v1();
  GameCanvas& c = m.gameCanvas();
  c.perform(GameCanvas::DATA_DOWNLOADED, {});
  EXPECT_EQ(c.currentScreen, &m.serverListScreen());
  EXPECT_TRUE(m.serverListScreen().loadScreen);
  // The same action is sent again with the login screen in front, where it must not pull the
  // player back to the server screen.
  c.currentScreen = c.loginScr;
  c.perform(GameCanvas::DATA_DOWNLOADED, {});
  EXPECT_EQ(c.currentScreen, c.loginScr);
}

TEST_F(CanvasActions, AResourceEndLeavesAPlayerInTheMapAndTheSplashToItself) {
  start();
  runUntilUp();
  Main& m = v1();
  GameCanvas& c = m.gameCanvas();
  auto end = [&] {
    myWriter w;
    w.writeByte(3);
    w.writeInt(7);
    // Builds the message that ends a resource download: the byte 3 says so, and the 7 after it is
    // the resource version, found again in the record below.
    Message msg(-74, w.getData().value_or(ByteArray{}));
    m.controller().onMessage(msg);
    frames(1);
  };
  for (mScreen* screen : {static_cast<mScreen*>(&m.gameScr()), static_cast<mScreen*>(&m.splashScreen())}) {
    c.currentScreen = screen;
    end();
    EXPECT_EQ(c.currentScreen, screen);
  }
  // The version is stored even though the screen did not change, so keeping the screen does not
  // mean that the message was ignored.
  EXPECT_EQ(m.rms().loadRMSString(RecordNames::ResVersion), "7");
  c.currentScreen = &m.serverScr();
  end();
  EXPECT_EQ(c.currentScreen, &m.serverListScreen()) << "the picker gives way to the server screen";
}

}  // namespace
}  // namespace kvo::test

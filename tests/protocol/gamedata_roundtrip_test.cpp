// Against the local server: a fresh data dir downloads every part of the game data and
// enters the first map from the generated grid; a second login with the same records loads
// everything from them and downloads nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/LoopEngine.h"
#include "protocol/Controller.h"
#include "protocol/GameData.h"
#include "protocol/ISession.h"
#include "protocol/Service.h"
#include "server/client/ServerFixture.h"
#include "server/client/TestClient.h"
#include "shell/GameCanvas.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo::test {
namespace {

// Sends the variant's requests over the raw test connection and remembers them.
class WireSession : public ISession {
 public:
  explicit WireSession(TestClient& c) : c_(c) {}
  void sendMessage(Message m) override {
    const ByteArray payload = m.getData().value_or(ByteArray{});
    sent.push_back({m.command, payload.empty() ? -1 : payload[0]});
    c_.send(m.command, payload);
  }
  bool sentClientOk() const {
    for (const auto& [cmd, sub] : sent)
      if (cmd == -28 && sub == 13) return true;
    return false;
  }
  std::vector<std::pair<int8_t, int>> sent;

 private:
  TestClient& c_;
};

// Guest login; the version announcement goes through the variant's dispatcher, which
// loads or requests each part.
void loginAndAnnounce(TestClient& c, Main& main) {
  c.send(-101, [](myWriter& w) {
    w.writeUTF("");
    w.writeByte(1);
  });
  const std::string guest = readerOf(c.waitFor(-101)).readUTF();
  c.login(guest, "", 1);
  const Frame versions = c.waitFor(-28, 4);
  Message msg(versions.command, versions.payload);
  main.controller().onMessage(msg);
}

// Hands every server message to the variant until `done` or the server goes quiet.
template <class Done>
void pumpUntil(TestClient& c, Main& main, Done done) {
  while (!done()) {
    auto f = c.next(5000);
    ASSERT_TRUE(f) << "the server stopped answering";
    Message msg(f->command, f->payload);
    main.controller().onMessage(msg);
  }
}

class GameDataRoundTrip : public ServerTest {};

TEST_F(GameDataRoundTrip, AFreshDataDirDownloadsEverythingOnceThenReadsItsRecords) {
  startServer();
  const auto records = freshDataDir("client-records");
  {
    HeadlessVariant v(KVO_ASSETS_DIR, records);
    Main& main = *v.main;
    TestClient c(Wire::Tcp, ports.tcp);
    WireSession wire(c);
    main.service().setSession(&wire);
    loginAndAnnounce(c, main);
    EXPECT_EQ(wire.sent.size(), 4u);  // data, maps, skills, items
    pumpUntil(c, main, [&] { return wire.sentClientOk(); });
    EXPECT_TRUE(main.mapState().isLoadAllData);
    EXPECT_FALSE(main.tileMap().mapNames.empty());
    EXPECT_FALSE(main.world().arrMobTemplate.empty());

    // Into the first map with a new character, through the real handlers.
    main.g().zoomLevel = 2;  // the desktop zoom: 640 x 360 pixels
    main.gameCanvas().w = 320;
    main.gameCanvas().h = 180;
    c.waitFor(2);
    c.createCharacter("Bản Đồ", 0, 0);
    auto r = readerOf(c.waitFor(0));
    r.readSByte();
    const int32_t charId = r.readInt();
    c.send(-38, [&](myWriter& w) { w.writeInt(charId); });
    pumpUntil(c, main, [&] {
      return main.gameCanvas().currentScreen == &main.gameScr() && !main.world().isLoadingMap;
    });
    const TileMap& tm = main.tileMap();
    EXPECT_GT(tm.tmw, 0);
    EXPECT_FALSE(tm.vGo.size() == 0);
    EXPECT_TRUE(tm.tileTypeAt(tm.pxw / 2, 10 * 24 + 1, TileMap::T_TOP));  // the ground row

    // The screenshot of the loaded map, for people to look at.
    main.g().xoaDanhSachLenh();
    main.gameScr().paint(main.g());
    v.engine->present(main.g());
    if (const char* build = std::getenv("KVO_BUILD_DIR"))
      v.engine->saveScreenshot(std::filesystem::path(build) / "map_screenshot.png");
  }
  {
    HeadlessVariant v(KVO_ASSETS_DIR, records);
    Main& main = *v.main;
    TestClient c(Wire::Tcp, ports.tcp);
    WireSession wire(c);
    main.service().setSession(&wire);
    loginAndAnnounce(c, main);
    ASSERT_EQ(wire.sent.size(), 1u);  // nothing downloaded, only the confirmation
    EXPECT_TRUE(wire.sentClientOk());
    EXPECT_FALSE(main.tileMap().mapNames.empty());
    EXPECT_FALSE(main.world().itemTemplates.itemTemplates.empty());
  }
  std::filesystem::remove_all(records);
}

}  // namespace
}  // namespace kvo::test

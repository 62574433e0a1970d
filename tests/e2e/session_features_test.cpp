// The login queue, the second-session address in the key message, and the zone list.
#include <gtest/gtest.h>

#include <thread>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"

namespace kvo::test {
namespace {

class SessionFeaturesTest : public ServerTest {};

TEST_F(SessionFeaturesTest, LoginQueueHoldsTheFirstAttempt) {
  config.loginQueueSeconds = 1;
  startServer();
  TestClient c(Wire::Tcp, ports.tcp);
  c.registerAccount("hangdoi@kovara.vn", "matkhau");
  c.waitFor(1);
  c.login("hangdoi@kovara.vn", "matkhau");
  EXPECT_EQ(readerOf(c.waitFor(122)).readShort(), 1);
  // The client counts the seconds down, then logs in again.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  c.login("hangdoi@kovara.vn", "matkhau");
  c.waitFor(-28, 4);
}

TEST_F(SessionFeaturesTest, DownloadPortIsAnnouncedAndServesData) {
  config.downloadPort = 0;
  startServer();
  ASSERT_GT(ports.download, 0);
  TestClient main(Wire::Tcp, ports.tcp);
  const auto& key = main.keyMessage();
  EXPECT_TRUE(key.isConnect2);
  EXPECT_EQ(key.IP2, "127.0.0.1");
  EXPECT_EQ(key.PORT2, ports.download);
  TestClient second(Wire::Tcp, ports.download);
  second.send(-28, [](myWriter& w) { w.writeByte(6); });
  EXPECT_EQ(static_cast<uint8_t>(second.waitFor(-28, 6).payload[2]), 165);
  second.send(-87);
  EXPECT_GT(second.waitFor(-87).payload.size(), 65535u / 64);
}

TEST_F(SessionFeaturesTest, ZoneListCountsPlayers) {
  startServer();
  TestClient a(Wire::Tcp, ports.tcp), b(Wire::Tcp, ports.tcp);
  loginAsGuest(a);
  loginAsGuest(b);
  createAndEnter(a, "Người Thứ Nhất", 1);
  createAndEnter(b, "Người Thứ Hai", 1);
  b.send(21, [](myWriter& w) { w.writeByte(-1); });  // any other zone
  EXPECT_EQ(parseMapEntry(b.waitFor(-24)).zone, 1);
  a.send(29);
  auto r = readerOf(a.waitFor(29));
  ASSERT_EQ(r.readSByte(), 3);
  const int expected[3] = {1, 1, 0};
  for (int zone = 0; zone < 3; ++zone) {
    EXPECT_EQ(r.readSByte(), zone);
    EXPECT_EQ(r.readSByte(), expected[zone]);
    r.readSByte();
  }
  a.send(21, [](myWriter& w) { w.writeByte(7); });
  a.waitFor(-25);  // no such zone
}

}  // namespace
}  // namespace kvo::test

// The login queue, the second-session address in the key message, and the zone list.
#include <gtest/gtest.h>

#include <thread>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/Play.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

class SessionFeaturesTest : public ServerTest {};

TEST_F(SessionFeaturesTest, LoginQueueHoldsTheFirstAttempt) {
  // One second keeps the wait short and is also the number the queue answer has to carry, as the
  // check on readShort shows.
  config.loginQueueSeconds = 1;
  startServer();
  TestClient c(Wire::Tcp, ports.tcp);
  c.registerAccount("hangdoi@kovara.vn", "matkhau");
  c.waitFor(toClient::LOGIN_ANSWER);
  c.login("hangdoi@kovara.vn", "matkhau");
  EXPECT_EQ(readerOf(c.waitFor(toClient::LOGIN_QUEUE)).readShort(), 1);
  // The client counts the seconds down, then logs in again.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  // The second attempt uses the same connection; receiving the data versions shows that it got
  // past the queue.
  c.login("hangdoi@kovara.vn", "matkhau");
  c.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
}

TEST_F(SessionFeaturesTest, DownloadPortIsAnnouncedAndServesData) {
  // Port 0 is only a request for a port: the number to connect to is read from ports.download
  // after startServer.
  config.downloadPort = 0;
  startServer();
  ASSERT_GT(ports.download, 0);
  TestClient main(Wire::Tcp, ports.tcp);
  const auto& key = main.keyMessage();
  EXPECT_TRUE(key.isConnect2);
  EXPECT_EQ(key.IP2, "127.0.0.1");
  EXPECT_EQ(key.PORT2, ports.download);
  // The second connection goes straight to the download port and asks for data without sending any
  // login.
  TestClient second(Wire::Tcp, ports.download);
  second.sendSub(cmd::NOT_MAP, toServer::notMap::MAP_TEMPLATES);
  const auto maps = decodeFrame<messages::MapTemplates>(second.waitFor(cmd::NOT_MAP, toClient::notMap::MAP_TEMPLATES));
  EXPECT_EQ(maps.mapNames.size(), 165u);
  second.send(toServer::UPDATE_DATA);
  // The integer division gives 1023, so the payload must hold at least 1024 bytes.
  EXPECT_GT(second.waitFor(toClient::GAME_DATA).payload.size(), 65535u / 64);
}

TEST_F(SessionFeaturesTest, ZoneListCountsPlayers) {
  startServer();
  TestClient a(Wire::Tcp, ports.tcp), b(Wire::Tcp, ports.tcp);
  loginAsGuest(a);
  loginAsGuest(b);
  createAndEnter(a, "Người Thứ Nhất", 1);
  createAndEnter(b, "Người Thứ Hai", 1);
  b.send(toServer::CHANGE_ZONE, ByteArray{-1});  // any other zone
  EXPECT_EQ(parseMapEntry(b.waitFor(toClient::MAP_ENTRY)).zoneID, 1);
  a.send(toServer::OPEN_ZONE_LIST);
  const auto list = decodeFrame<messages::ZoneList>(a.waitFor(toClient::OPEN_ZONE_LIST));
  ASSERT_EQ(list.zones.size(), 3u);
  // Indexed by zone: a stayed in zone 0, b moved to zone 1, and zone 2 is empty.
  const int expected[3] = {1, 1, 0};
  for (int zone = 0; zone < 3; ++zone) {
    EXPECT_EQ(list.zones[zone].zone, zone);
    EXPECT_EQ(list.zones[zone].players, expected[zone]);
  }
  // The list has just shown zones 0 to 2, so 7 lies outside it and the answer is a notice.
  a.send(toServer::CHANGE_ZONE, ByteArray{7});
  a.waitFor(toClient::INFO);  // no such zone
}

}  // namespace
}  // namespace kvo::test

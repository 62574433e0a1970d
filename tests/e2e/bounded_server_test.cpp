// The server stays within bounds whatever its clients do: out of file descriptors it rests
// instead of spinning, a client that stops reading is dropped, floods are limited, slots
// held by connections that never log in are given to newcomers, and a zone takes no more
// players than it has room for.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <chrono>
#include <thread>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "server/client/ServerProcess.h"
#include "wire/messages/Play.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void sayLine(TestClient& c, const std::string& line) {
  c.send(toServer::CHAT, [&](myWriter& w) { w.writeUTF(line); });
}

// A connection that only knocks: the kernel completes it, whether the server takes it or not.
int knock(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

class BoundedServerTest : public ServerTest {};

TEST_F(BoundedServerTest, OutOfDescriptorsTheServerRestsAndRecovers) {
  ServerProcess server({builtServer(), dataDir, {"--log-level", "warn"}, 48});
  TestClient player(Wire::Tcp, server.tcpPort());
  loginAsGuest(player);
  createAndEnter(player, "Người Còn Chơi", 0);

  std::vector<int> knocks;
  for (int i = 0; i < 80; ++i)
    if (const int fd = knock(server.tcpPort()); fd >= 0) knocks.push_back(fd);
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (server.logLines("out of file descriptors").empty() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(server.logLines("out of file descriptors").empty()) << "the server never ran out";

  // Out of descriptors for a while: the player is still served, the server does not spin
  // and says so at most once a second.
  const auto start = Clock::now();
  const double cpuBefore = server.cpuSeconds();
  while (secondsSince(start) < 1.5) {
    player.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  sayLine(player, "vẫn ở đây");
  player.waitFor(toClient::CHAT);
  const double elapsed = secondsSince(start);
  EXPECT_LT(server.cpuSeconds() - cpuBefore, elapsed / 2) << "busy while it cannot accept";
  EXPECT_LE(server.logLines("out of file descriptors").size(), static_cast<size_t>(elapsed) + 2);

  // Descriptors come back: new players get in again.
  for (int fd : knocks) ::close(fd);
  TestClient later(Wire::Tcp, server.tcpPort());
  later.sync();
}

TEST_F(BoundedServerTest, AClientThatStopsReadingIsDroppedAlone) {
  config.maxPendingOutput = 16u << 10;
  startServer();
  TestClient bystander(Wire::Tcp, ports.tcp);
  loginAsGuest(bystander);
  createAndEnter(bystander, "Người Đọc Đều", 0);
  TestClient slow(Wire::Tcp, ports.tcp, {}, true, 4096);
  loginAsGuest(slow);
  createAndEnter(slow, "Người Không Đọc", 0);
  // About a megabyte of answers that are never read. The server may drop the client before
  // its last request is written: the write then fails, and what follows checks the drop.
  try {
    for (int i = 0; i < 150; ++i) slow.sendSub(cmd::NOT_MAP, toServer::notMap::MAP_TEMPLATES);
  } catch (const std::runtime_error&) {
  }
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (server.connectionCount() > 1 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(server.connectionCount(), 1u) << "the slow reader is still connected";
  EXPECT_TRUE(slow.waitClosed(5000));
  bystander.sync();
  sayLine(bystander, "vẫn ổn");
  bystander.waitFor(toClient::CHAT);
}

TEST_F(BoundedServerTest, AChatFloodReachesOthersAtTheLimitsPace) {
  startServer();
  TestClient flooder(Wire::Tcp, ports.tcp), listener(Wire::Tcp, ports.tcp);
  loginAsGuest(flooder);
  loginAsGuest(listener);
  createAndEnter(flooder, "Kẻ Nói Mãi", 1);
  createAndEnter(listener, "Người Phải Nghe", 1);
  const auto start = Clock::now();
  for (int i = 0; i < 100; ++i) sayLine(flooder, "câu số " + std::to_string(i));
  flooder.sync();
  listener.sync();
  // Up to the moment both are answered: a loaded machine may take its time over the lines,
  // and the limit refills while it does.
  const double elapsed = secondsSince(start);
  int heard = 0;
  for (const auto& f : listener.skipped()) heard += f.command == toClient::CHAT;
  int notices = 0;
  for (const auto& f : flooder.skipped()) notices += f.command == toClient::INFO;
  // Ten at once, then two a second.
  EXPECT_GE(heard, 10);
  EXPECT_LE(heard, 10 + 2 * static_cast<int>(elapsed + 1));
  EXPECT_GE(notices, 1);
  EXPECT_LE(notices, 1 + 2 * static_cast<int>(elapsed + 1)) << "one notice per burst refused";
}

TEST_F(BoundedServerTest, WhenSlotsRunOutTheOldestConnectionWithoutALoginMakesRoom) {
  config.maxConnections = 4;
  startServer();
  TestClient player(Wire::Tcp, ports.tcp);
  loginAsGuest(player);
  createAndEnter(player, "Người Đến Trước", 2);
  TestClient oldest(Wire::Tcp, ports.tcp), second(Wire::Tcp, ports.tcp), third(Wire::Tcp, ports.tcp);
  oldest.sync();  // in this order
  second.sync();
  third.sync();

  TestClient newcomer(Wire::Tcp, ports.tcp);  // every slot taken: the key exchange still works
  EXPECT_TRUE(oldest.waitClosed(5000));
  second.sync();
  player.sync();

  // Once every slot belongs to a player who logged in, there is no room.
  loginAsGuest(second);
  loginAsGuest(third);
  loginAsGuest(newcomer);
  EXPECT_THROW(TestClient(Wire::Tcp, ports.tcp), std::runtime_error);
  player.sync();
  newcomer.sync();
}

TEST_F(BoundedServerTest, AFullZoneOffersTheOthers) {
  config.zoneCapacity = 1;
  startServer();
  std::vector<std::unique_ptr<TestClient>> players;
  std::vector<int> zones;
  for (int i = 0; i < 4; ++i) {
    players.push_back(std::make_unique<TestClient>(Wire::Tcp, ports.tcp));
    loginAsGuest(*players.back());
    zones.push_back(createAndEnter(*players.back(), "Người Khu " + std::to_string(i), 0).map.zoneID);
  }
  EXPECT_EQ(zones, (std::vector<int>{0, 1, 2, 3})) << "one to a zone, and a fourth zone for the fourth";
  TestClient& last = *players.back();
  last.send(toServer::CHANGE_ZONE, ByteArray{0});
  EXPECT_EQ(readerOf(last.waitFor(toClient::INFO)).readUTF(), "Khu vực đã đầy");
  const auto list = decodeFrame<messages::ZoneList>(last.waitFor(toClient::OPEN_ZONE_LIST));
  ASSERT_EQ(list.zones.size(), 4u);
  for (const auto& z : list.zones) EXPECT_EQ(z.players, 1) << "zone " << int(z.zone);
}

}  // namespace
}  // namespace kvo::test

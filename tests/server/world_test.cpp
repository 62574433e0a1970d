// The world without sockets: zones keep their monsters and ground items as live state, the
// route table takes one row per request, and the world's tick saves on its own beat and
// forgets old login-queue entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "AccountStore.h"
#include "LoginQueue.h"
#include "Routes.h"
#include "World.h"
#include "server/client/LinkDriver.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/Play.h"

namespace kvo::server {
namespace {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() : dir(test::freshDataDir("world")), store(dir / "accounts.json", 1000), world(makeConfig(), log, store, [this] { return now; }) {}
  ~WorldTest() override { std::filesystem::remove_all(dir); }
  ServerConfig makeConfig() {
    config = test::testConfig(dir);
    config.zoneCapacity = 2;
    return config;
  }
  std::unique_ptr<test::LinkDriver> player(const std::string& name) {
    auto d = std::make_unique<test::LinkDriver>(++links, config, log, world);
    d->exchangeKeys();
    entered.push_back(d->enterAsNewGuest(name));
    return d;
  }
  std::string savedFile() {
    std::ifstream in(dir / "accounts.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir;
  ServerConfig config;
  ServerLog log{LogLevel::Error};
  AccountStore store;
  int64_t now = 1000;
  World world;
  uint64_t links = 0;
  std::vector<test::Entered> entered;
};

TEST_F(WorldTest, MonstersAndGroundItemsAreTheZonesOwnState) {
  auto a = player("Người Thứ Nhất");
  const auto first = entered.back().map;
  Zone* zone = world.zoneAt(first.mapID, first.zoneID);
  ASSERT_NE(zone, nullptr);
  ASSERT_FALSE(zone->monsters().empty());
  ASSERT_FALSE(zone->groundItems().empty());
  // What happens in the zone lasts: the next player to arrive sees it.
  zone->monsters()[0].hp = 7;
  zone->groundItems().pop_back();
  auto b = player("Người Thứ Hai");
  const auto second = entered.back().map;
  ASSERT_EQ(second.zoneID, first.zoneID);
  EXPECT_EQ(second.info.mobs[0].hp, 7);
  EXPECT_EQ(second.info.items.size(), first.info.items.size() - 1);
  for (size_t i = 0; i < second.info.items.size(); ++i)
    EXPECT_EQ(second.info.items[i].itemMapID, first.info.items[i].itemMapID) << "ground ids stay";
  EXPECT_EQ(second.info.mobs.size(), first.info.mobs.size()) << "monster indexes stay";

  // The zone is full (capacity 2): a third player opens the next zone, whose state is fresh.
  auto c = player("Người Thứ Ba");
  const auto third = entered.back().map;
  ASSERT_NE(third.zoneID, first.zoneID);
  EXPECT_EQ(third.info.mobs, first.info.mobs);
  EXPECT_EQ(third.info.items, first.info.items);
}

TEST_F(WorldTest, TheTickSavesWhatChangedOnItsOwnBeat) {
  auto a = player("Kẻ Đi Xa");
  const auto map = entered.back().map;
  world.saveIfChanged();
  ASSERT_FALSE(map.info.exits.empty());
  const auto& exit = map.info.exits.front();
  a->send(cmd::toServer::CHAR_MOVE,
          messages::encode(messages::MoveRequest{0, static_cast<int16_t>((exit.minX + exit.maxX) / 2), exit.maxY}));
  a->send(cmd::toServer::CHANGE_MAP, {});
  const auto after = a->receive();
  ASSERT_TRUE(std::any_of(after.begin(), after.end(), [](const Frame& f) { return f.command == cmd::toClient::MAP_ENTRY; }));
  const std::string before = savedFile();
  for (int64_t step = World::TICK_MS; step < World::SAVE_EVERY_MS; step += World::TICK_MS) world.tick(now + step);
  EXPECT_EQ(savedFile(), before) << "saved before its time";
  world.tick(now + World::SAVE_EVERY_MS);
  EXPECT_NE(savedFile(), before) << "the map change was not saved";
}

TEST(RouteTable, ARequestHasOneRow) {
  RouteTable t;
  addChatRoutes(t);
  EXPECT_THROW(addChatRoutes(t), std::logic_error);
  EXPECT_NO_THROW(RouteTable::all()) << "two domains claim one request";
  const RouteTable all = RouteTable::all();
  const Route* login = all.find(cmd::NOT_LOGIN, cmd::toServer::notLogin::LOGIN);
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->stage, Stage::Fresh);
  const Route* move = all.find(cmd::toServer::CHAR_MOVE, Route::NO_SUB);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->stage, Stage::InGame);
  EXPECT_EQ(all.find(cmd::toServer::CHAR_MOVE, 0), nullptr) << "not a container";
}

TEST(LoginQueue, AnEntryFromLongAgoStartsANewWait) {
  LoginQueue queue(5);
  EXPECT_EQ(queue.secondsLeft("An", 0), 5);
  EXPECT_EQ(queue.secondsLeft("AN", 2000), 3) << "one wait per account, whatever the case";
  queue.prune(64000);
  EXPECT_EQ(queue.size(), 1u) << "kept for a minute after its end";
  queue.prune(65001);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(queue.secondsLeft("an", 65001), 5);
  EXPECT_EQ(queue.secondsLeft("an", 69800), 0) << "let through in the last quarter second";
  EXPECT_EQ(LoginQueue(0).secondsLeft("an", 0), 0) << "no queue";
}

}  // namespace
}  // namespace kvo::server

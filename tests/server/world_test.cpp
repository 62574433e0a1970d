// The world without sockets: zones keep their monsters and ground items as live state, the
// route table takes one row per request, and the world's tick saves on its own beat and
// forgets old login-queue entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "AccountDb.h"
#include "LoginQueue.h"
#include "Routes.h"
#include "World.h"
#include "server/client/LinkDriver.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Play.h"

namespace kvo::server {
namespace {

// Two players fill a zone, so a test reaches a second zone with its third player.
ServerConfig worldConfig(const std::filesystem::path& dir) {
  ServerConfig config = test::testConfig(dir);
  config.zoneCapacity = 2;
  return config;
}

// Runs a world on a data directory of its own, which goes away with the test. Players join through
// player(), and `entered` keeps what each was told on entering, newest last.
class WorldTest : public ::testing::Test {
 protected:
  ~WorldTest() override { std::filesystem::remove_all(dir); }
  // The keys are exchanged before anything else is sent. The entry data is appended to `entered`,
  // so entered.back() belongs to the player created last.
  std::unique_ptr<test::LinkDriver> player(const std::string& name) {
    auto d = harness.driver(++links);
    d->exchangeKeys();
    entered.push_back(d->enterAsNewGuest(name));
    return d;
  }
  // Where the database has the character.
  std::tuple<int, int, int> savedPlace(int32_t characterId) {
    // Opens the database file afresh, so the result is what has been saved and not the world's
    // live state. An unknown id gives map -1.
    AccountDb reader(dir / "accounts.db");
    for (const auto& c : reader.load().characters)
      if (c.record.id == characterId) return {c.record.mapId, c.record.x, c.record.y};
    return {-1, 0, 0};
  }

  // Declared before the harness, because members are initialised in this order and the harness's
  // configuration needs the directory.
  std::filesystem::path dir = test::freshDataDir("world");
  test::WorldHarness harness{worldConfig(dir)};
  World& world = harness.world;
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
  // Taking the last item keeps the indexes of the others, so the two item lists can be compared
  // position by position below.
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
  // `first` was received before the monster was hurt and the item removed, so it still shows the
  // untouched state that a new zone should have.
  EXPECT_EQ(third.info.mobs, first.info.mobs);
  EXPECT_EQ(third.info.items, first.info.items);
}

TEST_F(WorldTest, TheTickSavesWhatChangedOnItsOwnBeat) {
  auto a = player("Kẻ Đi Xa");
  const auto map = entered.back().map;
  const int32_t id = entered.back().charId;
  const auto created = savedPlace(id);
  ASSERT_EQ(std::get<0>(created), map.mapID) << "a new character is saved at once";
  ASSERT_FALSE(map.info.exits.empty());
  const auto& exit = map.info.exits.front();
  // The character is first moved to the middle of the exit, at its lower edge, and then asks for
  // the map change.
  a->send(cmd::toServer::CHAR_MOVE,
          messages::encode(messages::MoveRequest{0, static_cast<int16_t>((exit.minX + exit.maxX) / 2), exit.maxY}));
  a->send(cmd::toServer::CHANGE_MAP, {});
  const auto after = a->receive();
  // Without this proof that the map changed, the later check that nothing was saved early would
  // pass for the wrong reason.
  ASSERT_TRUE(std::any_of(after.begin(), after.end(), [](const Frame& f) { return f.command == cmd::toClient::MAP_ENTRY; }));
  const int64_t start = harness.now;
  // The time is handed to the world, so nothing waits. The loop stops below SAVE_EVERY_MS, and the
  // tick at exactly that distance from the start has to save.
  for (int64_t step = World::TICK_MS; step < World::SAVE_EVERY_MS; step += World::TICK_MS) harness.tick(start + step);
  EXPECT_EQ(savedPlace(id), created) << "saved before its time";
  harness.tick(start + World::SAVE_EVERY_MS);
  EXPECT_NE(savedPlace(id), created) << "the map change was not saved";
}

// A village's door into a home (-33) takes someone standing in it home; away from it the
// player hears why not.
TEST_F(WorldTest, AHomeDoorTakesThePlayerStandingInItHome) {
  // This local hides the fixture's `world`: here it is the built-in map data, not the running
  // server.
  const formats::WorldData& world = formats::WorldData::builtin();
  const formats::HomeInfo& home = world.homes().front();
  const formats::MapLayout& village = *world.map(home.village);
  const auto door = std::find_if(village.exits.begin(), village.exits.end(),
                                 [&](const formats::ExitInfo& e) { return e.target == home.home; });
  ASSERT_NE(door, village.exits.end());
  ASSERT_TRUE(door->isOffline && door->isEnter);
  // Looks up the way out on the map of entered.back(), so it works for the newest player while
  // still on the map of entry. The answering frames are dropped.
  auto walkIntoTheVillage = [&](test::LinkDriver& d) {
    const auto& out = *world.map(entered.back().map.mapID)->exitTo(home.village);
    d.send(cmd::toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, static_cast<int16_t>(out.minX + 2), out.maxY}));
    d.send(cmd::toServer::CHANGE_MAP, {});
    d.receive();
  };
  // A map of -1 or an empty text means that no such frame came; of several, the last one counts.
  auto answer = [](test::LinkDriver& d) {
    std::pair<int, std::string> got{-1, ""};
    for (const Frame& f : d.receive()) {
      if (f.command == cmd::toClient::MAP_ENTRY) got.first = test::decodeFrame<messages::MapEntry>(f, messages::LongWidth::Eight).mapID;
      if (f.command == cmd::toClient::INFO) got.second = myReader(f.payload).readUTF();
    }
    return got;
  };
  const int16_t doorX = static_cast<int16_t>((door->minX + door->maxX) / 2);

  auto own = player("Người Về Nhà");
  // The walk needs an exit from this map to the village, and the last check expects the player
  // back here.
  ASSERT_EQ(entered.back().map.mapID, home.home);
  walkIntoTheVillage(*own);
  // The player has just arrived through the other side of the exit and does not stand at the door
  // yet, so this request is refused.
  own->send(cmd::toServer::MAP_OFFLINE, {});
  EXPECT_EQ(answer(*own).second, "Không có cửa vào nhà ở đây") << "not at the door";
  own->send(cmd::toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, doorX, door->maxY}));
  own->send(cmd::toServer::MAP_OFFLINE, {});
  EXPECT_EQ(answer(*own).first, home.home);

}

TEST(RouteTable, ARequestHasOneRow) {
  RouteTable t;
  addChatRoutes(t);
  // Adding the same rows twice throws, which is what makes the next line a proof that no two
  // domains overlap.
  EXPECT_THROW(addChatRoutes(t), std::logic_error);
  EXPECT_NO_THROW(RouteTable::all()) << "two domains claim one request";
  const RouteTable all = RouteTable::all();
  // A login is a sub-command inside NOT_LOGIN, while CHAR_MOVE stands alone and is found with
  // NO_SUB.
  const Route* login = all.find(cmd::NOT_LOGIN, cmd::toServer::notLogin::LOGIN);
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->stage, Stage::Fresh);
  const Route* move = all.find(cmd::toServer::CHAR_MOVE, Route::NO_SUB);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->stage, Stage::InGame);
  EXPECT_EQ(all.find(cmd::toServer::CHAR_MOVE, 0), nullptr) << "not a container";
}

TEST(LoginQueue, AnEntryFromLongAgoStartsANewWait) {
  // The wait is given in seconds and the times in milliseconds: asked at 0 it ends at 5000, so at
  // 2000 three seconds are left.
  LoginQueue queue(5);
  EXPECT_EQ(queue.secondsLeft("An", 0), 5);
  EXPECT_EQ(queue.secondsLeft("AN", 2000), 3) << "one wait per account, whatever the case";
  // The wait ended at 5000 and is kept for 60000 more, so pruning at 64000 spares it and at 65001
  // removes it.
  queue.prune(64000);
  EXPECT_EQ(queue.size(), 1u) << "kept for a minute after its end";
  queue.prune(65001);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(queue.secondsLeft("an", 65001), 5);
  // The new wait runs from 65001 to 70001; at 69800 just 201 ms remain, which already counts as
  // zero.
  EXPECT_EQ(queue.secondsLeft("an", 69800), 0) << "let through in the last quarter second";
  EXPECT_EQ(LoginQueue(0).secondsLeft("an", 0), 0) << "no queue";
}

}  // namespace
}  // namespace kvo::server

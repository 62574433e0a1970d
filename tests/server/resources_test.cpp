// The resource download on a link without sockets: the client type brings the version, the
// count is asked for and the list then brings every music track and the end, once per
// connection; the whole download fits what one client may have waiting; a request that
// lies about its list is refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "World.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/Commands.h"
#include "wire/messages/Resources.h"
#include "world/formats/MapMusic.h"
#include "world/formats/SoundSynth.h"
#include "world/formats/WorldData.h"

namespace kvo::server {
namespace {

namespace resource = messages::resource;
using messages::ResourceRequest;

class ResourcesTest : public ::testing::Test {
 protected:
  ~ResourcesTest() override { std::filesystem::remove_all(dir); }
  void SetUp() override { link->exchangeKeys(); }

  void ask(const ResourceRequest& request) { link->send(toServer::RESOURCE, messages::encode(request)); }
  std::vector<Frame> resourceAnswers() {
    std::vector<Frame> out;
    for (auto& f : link->receive())
      if (f.command == toClient::RESOURCE) out.push_back(std::move(f));
    return out;
  }
  static int32_t versionIn(const Frame& f) {
    myReader r(f.payload);
    r.readByte();
    return r.readInt();
  }

  std::filesystem::path dir = test::freshDataDir("resources");
  test::WorldHarness harness{test::testConfig(dir)};
  std::unique_ptr<test::LinkDriver> link = harness.driver(1);
};

TEST_F(ResourcesTest, TheClientTypeBringsTheVersionAndTheListBringsTheMusicOnce) {
  const int32_t version = harness.world.gameData().resourceVersion();
  for (int i = 0; i < 2; ++i) link->send(cmd::NOT_LOGIN, {toServer::notLogin::CLIENT_TYPE});
  auto offers = resourceAnswers();
  ASSERT_EQ(offers.size(), 1u) << "one offer per connection, however often the type comes";
  EXPECT_EQ(offers[0].payload[0], resource::VERSION);
  EXPECT_EQ(versionIn(offers[0]), version);

  ask({resource::COUNT, {}});
  const auto count = resourceAnswers();
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(count[0].payload, (ByteArray{resource::COUNT, 0, 0})) << "no files, only music";

  ask({resource::FILES, {}});
  const auto download = resourceAnswers();
  const auto tracks = formats::musicTracks();
  ASSERT_EQ(download.size(), tracks.size() + 1);
  for (size_t i = 0; i < tracks.size(); ++i) {
    ASSERT_EQ(download[i].payload[0], resource::MUSIC);
    myReader r(download[i].payload);
    r.readByte();
    messages::MusicFile music;
    music.read(r);
    EXPECT_EQ(music.name, tracks[i].first);
    EXPECT_EQ(music.bytes.size(), tracks[i].second.size());
  }
  EXPECT_EQ(download.back().payload[0], resource::END);
  EXPECT_EQ(versionIn(download.back()), version);

  ask({resource::FILES, {}});
  EXPECT_TRUE(resourceAnswers().empty()) << "the download goes once per connection";
  ask({resource::END, {}});
  EXPECT_FALSE(link->link().closing());
}

TEST_F(ResourcesTest, TheWholeDownloadFitsWhatOneClientMayHaveWaiting) {
  // The tracks go out in one pass; a set larger than this would drop the client that asked.
  size_t bytes = 0;
  for (const auto& payload : harness.world.gameData().musicFiles()) bytes += payload.size() + 4;
  EXPECT_LT(bytes, ServerConfig{}.maxPendingOutput * 3 / 4);
}

TEST_F(ResourcesTest, EveryTrackAMapCanNameIsInTheDownload) {
  const auto tracks = formats::musicTracks();
  auto has = [&](std::string_view name) {
    return std::any_of(tracks.begin(), tracks.end(), [&](const auto& t) { return t.first == name; });
  };
  const auto& world = formats::WorldData::builtin();
  for (const auto& [id, layout] : world.maps())
    EXPECT_TRUE(has(formats::musicTrackOf(world.mapKind(id), layout.planet))) << "map " << id;
}

TEST_F(ResourcesTest, AListLongerThanItsMessageIsRefused) {
  myWriter w;
  w.writeByte(resource::FILES);
  w.writeShort(3);
  w.writeShort(0);  // one index of three
  link->send(toServer::RESOURCE, w.getData().value_or(ByteArray{}));
  EXPECT_TRUE(resourceAnswers().empty());
  EXPECT_TRUE(link->link().closing());
}

}  // namespace
}  // namespace kvo::server

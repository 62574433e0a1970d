// The whole road of a player on the wire, from a raw client: registration, login (and a
// refused one), a guest, character creation, every data download, map entry, broadcasts
// within a zone and not beyond it, and a map change through an exit. Run over TCP,
// WebSocket and WebSocket with TLS.
#include <gtest/gtest.h>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "server/client/TestClient.h"
#include "world/formats/GameDataTables.h"
#include "world/formats/TileSets.h"
#include "world/formats/WorldData.h"

namespace kvo::test {
namespace {

std::span<const uint8_t> bytesOf(const ByteArray& a, size_t from = 0) {
  return {reinterpret_cast<const uint8_t*>(a.data()) + from, a.size() - from};
}

class WireTest : public ServerTest, public ::testing::WithParamInterface<Wire> {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    config.tlsSelfSigned = GetParam() == Wire::Wss;
    startServer();
  }
  std::unique_ptr<TestClient> connect() {
    const int port = GetParam() == Wire::Tcp ? ports.tcp : ports.ws;
    return std::make_unique<TestClient>(GetParam(), port, server.certificatePath().string());
  }
};

TEST_P(WireTest, PlayerRoad) {
  const auto& world = formats::WorldData::builtin();
  // Registration, then the client's fresh connection for the login.
  {
    auto reg = connect();
    const auto& key = reg->keyMessage();
    EXPECT_GE(key.key.size(), 1u);
    EXPECT_LE(key.key.size(), 127u);
    EXPECT_FALSE(key.isConnect2);
    reg->registerAccount("nguoichoi@kovara.vn", "matkhau1");
    auto r = readerOf(reg->waitFor(1));
    EXPECT_TRUE(r.readBool());
  }
  auto a = connect();
  a->login("nguoichoi@kovara.vn", "sai-mat-khau");
  {
    auto r = readerOf(a->waitFor(1));
    EXPECT_FALSE(r.readBool());
    EXPECT_EQ(r.readUTF(), "Tài khoản hoặc mật khẩu không đúng");
  }
  a->login("NguoiChoi@kovara.vn", "matkhau1");
  const auto versions = a->waitFor(-28, 4);
  ASSERT_EQ(versions.payload.size(), 6u);
  EXPECT_EQ(versions.payload[5], 0);

  // Every data part, each carrying the version announced.
  a->send(-87);
  const auto data = a->waitFor(-87);
  EXPECT_EQ(data.payload[0], versions.payload[1]);
  {
    auto r = readerOf(data);
    r.readSByte();
    std::vector<ByteArray> blocks;
    for (int i = 0; i < 6; ++i) {
      ByteArray block(static_cast<size_t>(r.readInt()));
      r.read(block);
      blocks.push_back(block);
    }
    EXPECT_EQ(r.available(), 0);
    EXPECT_FALSE(formats::decodeParts(bytesOf(blocks[4])).empty());
    EXPECT_FALSE(formats::decodeImages(bytesOf(blocks[3])).empty());
  }
  a->send(-28, [](myWriter& w) { w.writeByte(6); });
  const auto maps = a->waitFor(-28, 6);
  EXPECT_EQ(maps.payload[1], versions.payload[2]);
  EXPECT_EQ(static_cast<uint8_t>(maps.payload[2]), 165);
  a->send(-28, [](myWriter& w) { w.writeByte(7); });
  EXPECT_EQ(a->waitFor(-28, 7).payload[1], versions.payload[3]);
  a->send(-28, [](myWriter& w) { w.writeByte(8); });
  for (int kind : {0, 1, 100, 2}) {
    const auto part = a->waitFor(-28, 8);
    EXPECT_EQ(part.payload[1], versions.payload[4]);
    EXPECT_EQ(static_cast<uint8_t>(part.payload[2]), kind);
  }

  const Entered ea = createAndEnter(*a, "Kiếm Sĩ Mây", 0);
  EXPECT_EQ(ea.map.mapId, world.homeMap(0));
  EXPECT_EQ(ea.map.zone, 0);
  EXPECT_FALSE(ea.map.npcs.empty() && ea.map.exits.empty());

  // A guest joins the same map and zone: each sees the other arrive.
  auto b = connect();
  loginAsGuest(*b);
  const Entered eb = createAndEnter(*b, "Khách Vãng Lai", 0);
  EXPECT_EQ(eb.map.zone, 0);
  {
    auto r = readerOf(b->waitFor(-5));
    EXPECT_EQ(r.readInt(), ea.charId);
    auto s = readerOf(a->waitFor(-5));
    EXPECT_EQ(s.readInt(), eb.charId);
  }
  b->move(200, eb.map.y);
  {
    auto r = readerOf(a->waitFor(-7));
    EXPECT_EQ(r.readInt(), eb.charId);
    EXPECT_EQ(r.readShort(), 200);
    EXPECT_EQ(r.readShort(), eb.map.y);
  }

  // A third player moves to zone 1 and hears nothing from zone 0.
  auto c = connect();
  loginAsGuest(*c);
  const Entered ec = createAndEnter(*c, "Người Khu Khác", 0);
  a->waitFor(-5);
  b->waitFor(-5);
  c->send(21, [](myWriter& w) { w.writeByte(1); });
  EXPECT_EQ(parseMapEntry(c->waitFor(-24)).zone, 1);
  {
    auto r = readerOf(a->waitFor(-6));
    EXPECT_EQ(r.readInt(), ec.charId);
  }
  b->send(44, [](myWriter& w) { w.writeUTF("Xin chào cả nhà"); });
  {
    auto r = readerOf(a->waitFor(44));
    EXPECT_EQ(r.readInt(), eb.charId);
    EXPECT_EQ(r.readUTF(), "Xin chào cả nhà");
  }
  b->waitFor(44);  // the speaker sees its own line
  b->move(300, eb.map.y);
  a->waitFor(-7);
  c->sync();
  EXPECT_FALSE(sawCommand(*c, 44)) << "chat crossed zones";
  EXPECT_FALSE(sawCommand(*c, -7)) << "a move crossed zones";

  // Standing nowhere near an exit, a map change is refused with an information line.
  const auto* home = world.map(ea.map.mapId);
  a->move(static_cast<int16_t>(home->pxw() / 2), ea.map.y);
  a->send(-23);
  a->waitFor(-25);

  // Through the exit: the character arrives on the map the exit is named after.
  ASSERT_FALSE(ea.map.exits.empty());
  const auto& exit = ea.map.exits.front();
  const auto arrived = goThrough(*a, exit);
  EXPECT_EQ(world.mapName(arrived.mapId), exit.name);
  const auto* back = world.map(arrived.mapId)->exitTo(ea.map.mapId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(arrived.x, back->arriveX);
  {
    auto r = readerOf(b->waitFor(-6));
    EXPECT_EQ(r.readInt(), ea.charId);
  }
}

INSTANTIATE_TEST_SUITE_P(Wires, WireTest, ::testing::Values(Wire::Tcp, Wire::Ws, Wire::Wss),
                         [](const auto& info) { return std::string(info.param == Wire::Tcp ? "Tcp" : info.param == Wire::Ws ? "Ws" : "Wss"); });

}  // namespace
}  // namespace kvo::test

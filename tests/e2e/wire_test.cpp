// The whole road of a player on the wire, from a raw client: registration, login (and a
// refused one), a guest, character creation, every data download, map entry, broadcasts
// within a zone and not beyond it, and a map change through an exit. Run over TCP,
// WebSocket and WebSocket with TLS.
#include <gtest/gtest.h>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "server/client/TestClient.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/Login.h"
#include "wire/messages/Play.h"
#include "world/formats/GameDataTables.h"
#include "world/formats/TileSets.h"
#include "world/formats/WorldData.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;
using messages::LongWidth;

std::span<const uint8_t> bytesOf(const ByteArray& a) { return {reinterpret_cast<const uint8_t*>(a.data()), a.size()}; }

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
    EXPECT_TRUE(decodeFrame<messages::LoginAnswer>(reg->waitFor(toClient::LOGIN_ANSWER)).ok);
  }
  auto a = connect();
  a->login("nguoichoi@kovara.vn", "sai-mat-khau");
  const auto refused = decodeFrame<messages::LoginAnswer>(a->waitFor(toClient::LOGIN_ANSWER));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.reason, "Tài khoản hoặc mật khẩu không đúng");
  a->login("NguoiChoi@kovara.vn", "matkhau1");
  const auto versionFrame = a->waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
  const auto versions = decodeFrame<messages::DataVersions>(versionFrame);
  EXPECT_FALSE(versions.guest);

  // Every data part, each carrying the version announced.
  a->send(toServer::UPDATE_DATA);
  const auto data = decodeFrame<messages::GameDataBlocks>(a->waitFor(toClient::GAME_DATA));
  EXPECT_EQ(data.version, versions.vsData);
  EXPECT_FALSE(formats::decodeParts(bytesOf(data.parts)).empty());
  EXPECT_FALSE(formats::decodeImages(bytesOf(data.images)).empty());
  a->sendSub(cmd::NOT_MAP, toServer::notMap::MAP_TEMPLATES);
  const auto maps = decodeFrame<messages::MapTemplates>(a->waitFor(cmd::NOT_MAP, toClient::notMap::MAP_TEMPLATES));
  EXPECT_EQ(maps.version, versions.vsMap);
  EXPECT_EQ(maps.mapNames.size(), 165u);
  a->sendSub(cmd::NOT_MAP, toServer::notMap::SKILL_TEMPLATES);
  EXPECT_EQ(decodeFrame<messages::SkillTemplates>(a->waitFor(cmd::NOT_MAP, toClient::notMap::SKILL_TEMPLATES)).version,
            versions.vsSkill);
  a->sendSub(cmd::NOT_MAP, toServer::notMap::ITEM_DATA);
  using messages::ItemData;
  for (int kind : {ItemData::KIND_OPTIONS, ItemData::KIND_TEMPLATES, ItemData::KIND_HEAD_2FR, ItemData::KIND_RANGE}) {
    const auto part = decodeFrame<ItemData>(a->waitFor(cmd::NOT_MAP, toClient::notMap::ITEM_DATA));
    EXPECT_EQ(part.version, versions.vsItem);
    EXPECT_EQ(part.kind, kind);
  }

  const Entered ea = createAndEnter(*a, "Kiếm Sĩ Mây", 0);
  EXPECT_EQ(ea.map.mapID, world.homeMap(0));
  EXPECT_EQ(ea.map.zoneID, 0);
  EXPECT_FALSE(ea.map.info.npcs.empty() && ea.map.info.exits.empty());

  // A guest joins the same map and zone: each sees the other arrive.
  auto b = connect();
  loginAsGuest(*b);
  const Entered eb = createAndEnter(*b, "Khách Vãng Lai", 0);
  EXPECT_EQ(eb.map.zoneID, 0);
  EXPECT_EQ(decodeFrame<messages::CharacterEnter>(b->waitFor(toClient::CHAR_ENTER), LongWidth::Eight).charId, ea.charId);
  EXPECT_EQ(decodeFrame<messages::CharacterEnter>(a->waitFor(toClient::CHAR_ENTER), LongWidth::Eight).charId, eb.charId);
  b->move(200, eb.map.info.cy);
  EXPECT_EQ(decodeFrame<messages::CharacterMove>(a->waitFor(toClient::CHAR_MOVE)),
            (messages::CharacterMove{eb.charId, 200, eb.map.info.cy}));

  // A third player moves to zone 1 and hears nothing from zone 0.
  auto c = connect();
  loginAsGuest(*c);
  const Entered ec = createAndEnter(*c, "Người Khu Khác", 0);
  a->waitFor(toClient::CHAR_ENTER);
  b->waitFor(toClient::CHAR_ENTER);
  c->send(toServer::CHANGE_ZONE, ByteArray{1});
  EXPECT_EQ(parseMapEntry(c->waitFor(toClient::MAP_ENTRY)).zoneID, 1);
  EXPECT_EQ(readerOf(a->waitFor(toClient::CHAR_LEAVE)).readInt(), ec.charId);
  b->send(toServer::CHAT, [](myWriter& w) { w.writeUTF("Xin chào cả nhà"); });
  EXPECT_EQ(decodeFrame<messages::ChatLine>(a->waitFor(toClient::CHAT)), (messages::ChatLine{eb.charId, "Xin chào cả nhà"}));
  b->waitFor(toClient::CHAT);  // the speaker sees its own line
  b->move(300, eb.map.info.cy);
  a->waitFor(toClient::CHAR_MOVE);
  c->sync();
  EXPECT_FALSE(sawCommand(*c, toClient::CHAT)) << "chat crossed zones";
  EXPECT_FALSE(sawCommand(*c, toClient::CHAR_MOVE)) << "a move crossed zones";

  // Standing nowhere near an exit, a map change is refused with an information line.
  const auto* home = world.map(ea.map.mapID);
  a->move(static_cast<int16_t>(home->pxw() / 2), ea.map.info.cy);
  a->send(toServer::CHANGE_MAP);
  a->waitFor(toClient::INFO);

  // Through the exit: the character arrives on the map the exit is named after.
  ASSERT_FALSE(ea.map.info.exits.empty());
  const auto& exit = ea.map.info.exits.front();
  const auto arrived = goThrough(*a, exit);
  EXPECT_EQ(world.mapName(arrived.mapID), exit.name);
  const auto* back = world.map(arrived.mapID)->exitTo(ea.map.mapID);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(arrived.info.cx, back->arriveX);
  EXPECT_EQ(readerOf(b->waitFor(toClient::CHAR_LEAVE)).readInt(), ea.charId);
}

INSTANTIATE_TEST_SUITE_P(Wires, WireTest, ::testing::Values(Wire::Tcp, Wire::Ws, Wire::Wss),
                         [](const auto& info) { return std::string(info.param == Wire::Tcp ? "Tcp" : info.param == Wire::Ws ? "Ws" : "Wss"); });

}  // namespace
}  // namespace kvo::test

// A client that breaks the protocol is dropped with one log line, and the players beside
// it go on as before.
#include <gtest/gtest.h>

#include <functional>

#include "net/WsFrameCodec.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;
constexpr int8_t UNKNOWN_COMMAND = 99;  // no command of the game has this number

class BadInputTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    config.keyTimeoutMs = 300;
    startServer();
    bystander = std::make_unique<TestClient>(Wire::Tcp, ports.tcp);
    loginAsGuest(*bystander);
    createAndEnter(*bystander, "Người Đứng Xem", 1);
  }
  // The bystander still gets answers and broadcasts after each bad client.
  void expectBystanderFine() {
    bystander->sync();
    bystander->send(toServer::CHAT, [](myWriter& w) { w.writeUTF("vẫn ổn"); });
    bystander->waitFor(toClient::CHAT);
  }
  std::unique_ptr<TestClient> bystander;
};

struct BadCase {
  const char* name;
  bool keyExchange;
  std::function<void(TestClient&)> act;
};

TEST_F(BadInputTest, EachBadClientIsDroppedAlone) {
  const BadCase cases[] = {
      {"command before the key", false, [](TestClient& c) { c.sendRaw({static_cast<uint8_t>(toServer::CHAT), 0, 0}); }},
      {"second key request", true, [](TestClient& c) { c.send(cmd::GET_KEY); }},
      {"oversized length", true,
       [](TestClient& c) {
         c.send(toServer::CHAT, ByteArray(20000, 'a'));
       }},
      {"unknown command before login", true, [](TestClient& c) { c.send(UNKNOWN_COMMAND); }},
      {"move before login", true, [](TestClient& c) { c.move(10, 10); }},
      {"short login payload", true,
       [](TestClient& c) {
         c.send(cmd::NOT_LOGIN, [](myWriter& w) {
           w.writeByte(toServer::notLogin::LOGIN);
           w.writeShort(40);  // a name of 40 bytes that never comes
         });
       }},
      {"empty container", true, [](TestClient& c) { c.send(cmd::NOT_LOGIN); }},
      {"second login", true,
       [](TestClient& c) {
         const std::string guest = loginAsGuest(c);
         c.login(guest, "", 1);
       }},
      {"silent after connecting", false, [](TestClient&) {}},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    TestClient c(Wire::Tcp, ports.tcp, {}, bad.keyExchange);
    bad.act(c);
    EXPECT_TRUE(c.waitClosed(3000));
    expectBystanderFine();
  }
}

TEST_F(BadInputTest, BadWebSocketFramesDropTheClient) {
  // An unmasked client frame breaks the WebSocket rules.
  TestClient c(Wire::Ws, ports.ws, {}, false);
  std::vector<uint8_t> unmasked;
  EncodeWsFrame(unmasked, WsOpcode::Binary, std::vector<uint8_t>{static_cast<uint8_t>(cmd::GET_KEY), 0, 0}, nullptr);
  c.sendRawBelowWebSocket(unmasked);
  EXPECT_TRUE(c.waitClosed(3000));
  expectBystanderFine();
}

TEST_F(BadInputTest, RequestsOutsideTheirStateAreAnsweredNotObeyed) {
  // Logged in but not on a map: changing map is a protocol error.
  TestClient c(Wire::Tcp, ports.tcp);
  loginAsGuest(c);
  c.send(toServer::CHANGE_MAP);
  EXPECT_TRUE(c.waitClosed(3000));
  // On a map, an unknown command is ignored: the client stays.
  TestClient d(Wire::Tcp, ports.tcp);
  loginAsGuest(d);
  createAndEnter(d, "Người Lạ Mặt", 2);
  d.send(UNKNOWN_COMMAND, [](myWriter& w) { w.writeByte(1); });
  d.sync();
  expectBystanderFine();
}

}  // namespace
}  // namespace kvo::test

// Logins under attack, on loopback: a flood of wrong passwords is answered ever later but
// never closed, and the players beside it go on; a guest's characters move to a new account
// except while that guest plays elsewhere; on a full disk no registration is confirmed that
// is then lost; the TLS endpoint speaks only AEAD suites in TLS 1.2.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/Login.h"

namespace kvo::test {
namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

messages::LoginAnswer loginAnswer(TestClient& c, int timeoutMs = 5000) {
  return decodeFrame<messages::LoginAnswer>(c.waitFor(toClient::LOGIN_ANSWER, -1, timeoutMs));
}

// True for a login that went through (the data versions), false for a refusal.
bool loginAnswerOrVersions(TestClient& c) {
  for (;;) {
    const auto f = c.next(5000);
    if (!f) throw std::runtime_error("no answer to the login");
    if (f->command == toClient::LOGIN_ANSWER) return false;
    if (f->command == cmd::NOT_MAP && !f->payload.empty() && f->payload[0] == toClient::notMap::DATA_VERSIONS) return true;
  }
}

class LoginAttackTest : public ServerTest {};

TEST_F(LoginAttackTest, WrongPasswordsAreAnsweredLaterAndLaterButNotClosed) {
  config.loginThrottle.freeFailures = 2;
  config.loginThrottle.firstDelayMs = 40;
  config.loginThrottle.maxDelayMs = 320;
  startServer();
  {
    TestClient owner(Wire::Tcp, ports.tcp);
    owner.registerAccount("chu@mail.vn", "dung-roi");
    ASSERT_TRUE(loginAnswer(owner).ok);
  }
  TestClient bystander(Wire::Tcp, ports.tcp);
  loginAsGuest(bystander);
  const Entered e = createAndEnter(bystander, "Người Đứng Xem", 1);

  // The delays themselves are the throttle's unit test; here the flood is played for real.
  TestClient attacker(Wire::Tcp, ports.tcp);
  for (int i = 0; i < 8; ++i) {
    // A batch: only the first is taken while it waits for its answer.
    for (int k = 0; k < 10; ++k) attacker.login(i % 2 ? "chu@mail.vn" : "khong-co@mail.vn", "sai-" + std::to_string(k));
    const auto answer = loginAnswer(attacker);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.reason, "Tài khoản hoặc mật khẩu không đúng") << "an unknown account reads like a wrong password";
    bystander.move(static_cast<int16_t>(100 + i), e.map.info.cy);
    bystander.sync();
  }
  EXPECT_FALSE(attacker.next(100).has_value()) << "the ignored attempts of the batches were answered";
  EXPECT_FALSE(attacker.waitClosed(50)) << "a throttled client is answered late, not closed";

  // The owner gets in, from the same address, once its turn comes.
  TestClient owner(Wire::Tcp, ports.tcp);
  owner.login("chu@mail.vn", "dung-roi");
  owner.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
}

TEST_F(LoginAttackTest, AGuestBecomesAnAccountExceptWhilePlayingElsewhere) {
  startServer();
  auto playing = std::make_unique<TestClient>(Wire::Tcp, ports.tcp);
  const std::string guest = loginAsGuest(*playing);
  createAndEnter(*playing, "Khách Lâu Năm", 0);
  TestClient other(Wire::Tcp, ports.tcp);
  other.registerAccount("chiem@mail.vn", "mat-khau", guest);
  const auto refused = loginAnswer(other);
  EXPECT_FALSE(refused.ok) << "took the characters of a guest who is playing";
  EXPECT_NE(refused.reason.find("nơi khác"), std::string::npos) << refused.reason;

  // Once the guest has left, the registration from a new connection takes its characters.
  playing.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  messages::LoginAnswer answer;
  do {
    TestClient again(Wire::Tcp, ports.tcp);
    again.registerAccount("chiem@mail.vn", "mat-khau", guest);
    answer = loginAnswer(again);
  } while (!answer.ok && std::chrono::steady_clock::now() < deadline);  // until the server saw the guest go
  ASSERT_TRUE(answer.ok) << answer.reason;
  TestClient owner(Wire::Tcp, ports.tcp);
  owner.login("chiem@mail.vn", "mat-khau");
  owner.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS);
  owner.sendSub(cmd::NOT_MAP, toServer::notMap::CLIENT_OK);
  const auto list = decodeFrame<messages::CharacterList>(owner.waitFor(toClient::CHAR_LIST));
  ASSERT_EQ(list.characters.size(), 1u);
  EXPECT_EQ(list.characters[0].name, "Khách Lâu Năm");
  TestClient oldGuest(Wire::Tcp, ports.tcp);
  oldGuest.login(guest, "", 1);
  EXPECT_FALSE(loginAnswer(oldGuest).ok) << "the guest name still logs in";
}

TEST_F(LoginAttackTest, OnAFullDiskNoRegistrationIsConfirmedAndThenLost) {
  config.accountDbMaxPages = 12;  // the database cannot grow past this: a full disk
  startServer();
  std::vector<std::string> confirmed;
  int refused = 0;
  for (int i = 0; i < 300 && refused < 5; ++i) {
    TestClient c(Wire::Tcp, ports.tcp);
    const std::string user = "09" + std::to_string(10000000 + i);
    c.registerAccount(user, "mk-" + user);
    const auto answer = loginAnswer(c);
    if (answer.ok) {
      confirmed.push_back(user);
      continue;
    }
    EXPECT_EQ(answer.reason, "Máy chủ đang bận, xin thử lại sau") << "a text the client shows";
    ++refused;
    c.login(user, "mk-" + user);
    EXPECT_FALSE(loginAnswer(c).ok) << "a refused registration logs in";
  }
  ASSERT_EQ(refused, 5) << "the disk never filled";
  ASSERT_FALSE(confirmed.empty());
  server.stop();

  // Every confirmed one is there after a restart.
  config.accountDbMaxPages = 0;
  startServer();
  for (const auto& user : confirmed) {
    TestClient c(Wire::Tcp, ports.tcp);
    c.login(user, "mk-" + user);
    EXPECT_TRUE(loginAnswerOrVersions(c)) << user;
  }
}

// True when a TLS 1.2 handshake offering only these suites succeeds.
bool tls12Handshake(int port, const char* ciphers) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(ctx, ciphers);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    ok = SSL_connect(ssl) == 1;
    SSL_free(ssl);
    SSL_CTX_free(ctx);
  }
  ::close(fd);
  return ok;
}

TEST_F(LoginAttackTest, TlsTwelveOffersOnlyAeadSuites) {
  config.tlsSelfSigned = true;
  startServer();
  const struct {
    const char* ciphers;
    bool accepted;
  } cases[] = {
      {"ECDHE-ECDSA-AES128-GCM-SHA256", true},
      {"ECDHE-ECDSA-AES256-GCM-SHA384", true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", true},
      {"ECDHE-ECDSA-AES128-SHA", false},
      {"ECDHE-ECDSA-AES256-SHA", false},
      {"ECDHE-ECDSA-AES128-SHA256", false},
      {"ECDHE-ECDSA-AES256-SHA384", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tls12Handshake(ports.ws, c.ciphers), c.accepted) << c.ciphers;
}

}  // namespace
}  // namespace kvo::test

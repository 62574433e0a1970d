// The login screen says whether the connection is encrypted, in what the transport did, not
// in what was asked for; over a plain connection it offers the server's WebSocket over TLS
// where the server has one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support/PlayFixture.h"
#include "net/NetConfig.h"
#include "platform/DrawCommand.h"
#include "protocol/Session_ME.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"

namespace kvo::test {
namespace {

constexpr const char* PLAIN = "Kết nối không mã hóa";
constexpr const char* ENCRYPTED = "Kết nối mã hóa (TLS)";
constexpr const char* OFFER = "Dùng WSS (TLS)";

class LoginEncryption : public PlayFixture {
 protected:
  // The texts the login screen drew in its last frame.
  std::vector<std::string> shown(Main& m) {
    frames(2);
    std::vector<std::string> texts;
    for (const DrawCommand& cmd : m.g().commands()) {
      if (const auto* s = std::get_if<DrawString>(&cmd)) texts.push_back(s->text);
    }
    return texts;
  }
  bool shows(Main& m, const std::string& text) {
    const auto texts = shown(m);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(LoginEncryption, PlainTcpIsShownAsPlainAndTheServersTlsWebSocketIsOffered) {
  startServer();
  startClient();
  Main& m = v1();
  reachServerScreen(m, "TCP");
  LoginScr& login = m.loginScr();
  login.switchToMe();
  ASSERT_TRUE(runUntil([&] { return login.offersTls(); })) << "the probe found no WebSocket over TLS";
  EXPECT_TRUE(shows(m, PLAIN));
  EXPECT_TRUE(shows(m, OFFER));
  EXPECT_FALSE(shows(m, ENCRYPTED));
  const char* build = std::getenv("KVO_BUILD_DIR");
  EXPECT_TRUE(engine->saveScreenshot(std::filesystem::path(build ? build : ".") / "login-plain.png"));

  login.perform(LoginScr::USE_TLS, {});
  ASSERT_TRUE(runUntil([&] { return m.session().isConnected() && m.session().isEncrypted(); }));
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
  EXPECT_TRUE(shows(m, ENCRYPTED));
  EXPECT_FALSE(shows(m, PLAIN));
  EXPECT_FALSE(shows(m, OFFER));
}

// WebSocket asked for without TLS, to a server whose WebSocket has none: plain is plain,
// whatever the transport is called, and nothing is offered.
TEST_F(LoginEncryption, PlainWebSocketIsShownAsPlainAndNothingIsOffered) {
  serverConfig.tlsSelfSigned = false;
  startServer();
  startClient(GiaoThucMang::WSS);
  NetConfig::SetWssDungTls(false);
  NetConfig::SetTcpHanChoKetNoiMs(3000);  // the probe's TLS hello gets no answer from a plain WebSocket
  Main& m = v1();
  reachServerScreen(m, std::nullopt);
  LoginScr& login = m.loginScr();
  login.switchToMe();
  ASSERT_TRUE(runUntil([&] { return logged("No WebSocket over TLS at "); }));
  EXPECT_TRUE(m.session().isConnected());
  EXPECT_FALSE(m.session().isEncrypted());
  EXPECT_TRUE(shows(m, PLAIN));
  EXPECT_FALSE(shows(m, ENCRYPTED));
  EXPECT_FALSE(shows(m, OFFER));
}

}  // namespace
}  // namespace kvo::test

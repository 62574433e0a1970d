// kovara --tls against openssl s_server, whose certificate the run trusts through OpenSSL's
// own SSL_CERT_FILE: the WebSocket really goes through a TLS handshake (s_server -www then
// answers the upgrade with a plain page, which only a decrypted stream can read), the switch
// is remembered for the next start, and --no-tls turns it off again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "net/support/PeerProcess.h"

namespace kvo::test {
namespace {

constexpr const char* THROUGH_TLS = "máy chủ không nhận WebSocket: HTTP/1.0 200 ok";

class TlsFlag : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KVO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    kovara = std::filesystem::path(build) / "src/app/kovara";
    std::string pattern = (std::filesystem::temp_directory_path() / "kvo-tls-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const TestCert& cert = SelfSignedLocalhost();
    server = std::make_unique<PeerProcess>(std::vector<std::string>{
        "/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert.certPem, "-key", cert.keyPem,
        "-www", "-tls1_2"});
    port = server->WaitForPort("ACCEPT", 8000);
    ASSERT_GT(port, 0) << server->Output();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  struct Run {
    std::string output;
    nlohmann::json server;  // variant 1's "server" of the state dump
  };
  // A headless run that reaches the server screen and connects over WebSocket.
  Run run(const std::string& flags) {
    const auto dump = dir / "state.json", out = dir / "out.txt";
    const std::string command = "SSL_CERT_FILE=" + SelfSignedLocalhost().certPem + " " + kovara.string() +
                                " --headless --virtual-time --steps 300 --proto wss --server T:localhost:1 --ws-port " +
                                std::to_string(port) + " " + flags + " --data-dir " + (dir / "data").string() +
                                " --dump-state " + dump.string() + " > " + out.string() + " 2>&1";
    Run r;
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    r.output = text.str();
    EXPECT_EQ(status, 0) << r.output;
    r.server = nlohmann::json::parse(std::ifstream(dump))["variants"][0]["server"];
    return r;
  }

  std::filesystem::path kovara, dir;
  std::unique_ptr<PeerProcess> server;
  int port = 0;
};

TEST_F(TlsFlag, TlsHandshakesIsRememberedAndCanBeTurnedOff) {
  const Run on = run("--tls");
  EXPECT_NE(on.output.find(THROUGH_TLS), std::string::npos) << on.output;
  EXPECT_EQ(on.server["proto"], "wss");
  EXPECT_EQ(on.server["tls"], true);

  const Run again = run("");
  EXPECT_NE(again.output.find(THROUGH_TLS), std::string::npos) << again.output;
  EXPECT_EQ(again.server["tls"], true);

  // Plain WebSocket to a TLS server: nothing readable comes back, and the dump says plain.
  const Run off = run("--no-tls");
  EXPECT_EQ(off.output.find(THROUGH_TLS), std::string::npos) << off.output;
  EXPECT_NE(off.output.find("Không nối được localhost:" + std::to_string(port) + " (WSS)"), std::string::npos)
      << off.output;
  EXPECT_EQ(off.server["proto"], "wss");
  EXPECT_EQ(off.server["tls"], false);
}

}  // namespace
}  // namespace kvo::test

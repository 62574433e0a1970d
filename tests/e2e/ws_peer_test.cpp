// The WebSocket endpoint, plain and TLS, talks to a WebSocket client nobody here wrote.
#include <gtest/gtest.h>

#include <cstdio>

#include "server/client/ServerFixture.h"

namespace kvo::test {
namespace {

// The bool parameter selects TLS with a self-signed certificate or a plain socket. It goes into
// config before startServer() is called, and it also picks the URL's scheme and host.
class WsPeerTest : public ServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WsPeerTest, ForeignClientGetsTheKey) {
  const bool tls = GetParam();
  config.tlsSelfSigned = tls;
  startServer();
  const char* source = std::getenv("KVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string url = std::string(tls ? "wss://localhost:" : "ws://127.0.0.1:") + std::to_string(ports.ws) + "/";
  // Standard error joins the pipe, so a Python failure shows up in the text that the assertions
  // print.
  const std::string command = "/usr/bin/python3 " + std::string(source) + "/tests/e2e/peers/ws_key_client.py " + url +
                              " " + server.certificatePath().string() + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  // pclose waits for the script and yields its exit status; calling it ahead of the assertions
  // keeps an early return from leaving the pipe open.
  const int status = ::pclose(p);
  ASSERT_TRUE(got);
  EXPECT_EQ(status, 0) << line;
  int keyLength = 0;
  ASSERT_EQ(std::sscanf(line, "key %d", &keyLength), 1) << line;
  EXPECT_GE(keyLength, 1);
  EXPECT_LE(keyLength, 127);
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, WsPeerTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Tls" : "Plain"); });

}  // namespace
}  // namespace kvo::test

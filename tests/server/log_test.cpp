// The server's log: nothing a client sends can start a line of its own, and an event that
// repeats fills a few lines per window, then one count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerLog.h"
#include "server/client/ServerFixture.h"
#include "server/client/WorldHarness.h"
#include "wire/messages/Login.h"

namespace kvo::server {
namespace {

// Escaping works on whole UTF-8 characters, not bytes: the last byte of "ờ" is 0x9d, which alone
// would pass for a C1 control, yet the name must come out unchanged. A backslash is doubled so
// that a client typing the text \x0a cannot be mistaken for an escaped newline.
TEST(ServerLogTest, ControlCharactersAreEscaped) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"login of a\n[server] forged line", "login of a\\x0a[server] forged line"},
      {"tab\there\r", "tab\\x09here\\x0d"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x85 next line", "c1 \\u0085 next line"},
      {"sep \xe2\x80\xa8 \xe2\x80\xa9", "sep \\u2028 \\u2029"},
      {"back\\slash", "back\\\\slash"},
      {"Người Chơi", "Người Chơi"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeLogText(c.in), c.out);
}

TEST(ServerLogTest, RepeatedLinesAreCountedNotWritten) {
  ServerLog log;
  std::vector<std::string> lines;
  int64_t now = 0;
  log.setSink([&](std::string_view line) { lines.emplace_back(line); });
  log.setClock([&] { return now; });
  // These lines differ only in their digits, so they count as one repeated event: 10 are written
  // and the other 490 counted.
  for (int i = 0; i < 500; ++i) log.info("#" + std::to_string(i) + " 127.0.0.1:" + std::to_string(40000 + i) + " dropped: bad frame");
  log.info("something else");
  ASSERT_EQ(lines.size(), static_cast<size_t>(ServerLog::REPEATS_PER_WINDOW) + 1);
  now += ServerLog::WINDOW_MS;
  // The clock alone writes nothing here. The next line logged after the window brings the count
  // out ahead of itself, which makes 10 + 1 + 2 lines.
  log.info("after the window");
  ASSERT_EQ(lines.size(), static_cast<size_t>(ServerLog::REPEATS_PER_WINDOW) + 3);
  EXPECT_NE(lines[lines.size() - 2].find("490 more lines like"), std::string::npos) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "[server] after the window");
}

TEST(ServerLogTest, AFailedLoginLogsTheNameEscapedAndOnlyAtDebug) {
  for (const LogLevel level : {LogLevel::Info, LogLevel::Debug}) {
    test::WorldHarness h(test::testConfig({}), level);
    std::vector<std::string> lines;
    h.log.setSink([&](std::string_view line) { lines.emplace_back(line); });
    auto d = h.driver(1);
    d->exchangeKeys();
    d->send(cmd::NOT_LOGIN, messages::encodeSub(cmd::toServer::notLogin::LOGIN,
                                                messages::LoginRequest{"ke@gian.vn\n[server] forged", "x", "v", 0}));
    // An answer proves that the login was handled, so a name absent at Info was held back by the
    // level and not by a request that never ran.
    ASSERT_FALSE(d->receive().empty());
    bool mentioned = false;
    for (const auto& line : lines) {
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      mentioned = mentioned || line.find("ke@gian.vn\\x0a[server] forged") != std::string::npos;
    }
    EXPECT_EQ(mentioned, level == LogLevel::Debug);
  }
}

}  // namespace
}  // namespace kvo::server

// The server's own checks of account and character names, and its command line.
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "NameRules.h"
#include "WsServerHandshake.h"

namespace kvo::server {
namespace {

// Each row breaks one rule and leaves the rest of the input in order, so a wrong message points at
// the rule that fired. A missing user name and a missing password have their own messages, and a
// user name made of digits is judged as a phone number rather than as an email.
TEST(NameRulesTest, Registration) {
  const struct {
    const char* user;
    const char* pass;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"", "x", "Bạn chưa nhập email hoặc số di động."},
      {"ten@mail.vn", "", "Bạn chưa nhập mật khẩu"},
      {"a@b.", "x", "Tên tài khoản phải nhiều hơn 5 ký tự"},
      {"a@b.c", "x", nullptr},  // exactly 5 characters
      {"0912345678", "x", nullptr},
      {"84918765432", "x", nullptr},
      {"1912345678", "x", "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432"},
      {"0912345", "x", "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432"},
      {"ten@mailvn", "x", "Địa chỉ email không hợp lệ, ví dụ: tenban@gmail.com hoặc tenban@yahoo.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    const auto refusal = checkRegistration(c.user, c.pass);
    // The two outcomes need separate checks because a null expected text can't be compared with a
    // string. value_or turns an unexpected acceptance into a readable mismatch with "accepted".
    if (c.refusal)
      EXPECT_EQ(refusal.value_or("accepted"), c.refusal);
    else
      EXPECT_FALSE(refusal) << *refusal;
  }
  // An otherwise well-formed address of 75 characters, 70 letters and "@b.vn". Only the fact of a
  // refusal is checked, not its text.
  EXPECT_TRUE(checkRegistration(std::string(70, 'a') + "@b.vn", "x"));
}

TEST(NameRulesTest, CharacterNamesCountCharactersNotBytes) {
  EXPECT_EQ(checkCharacterName("").value(), "Bạn chưa nhập tên nhân vật");
  // Six bytes but only four characters, even with the trailing space: a check that counted bytes
  // would see the same length as six plain letters.
  EXPECT_EQ(checkCharacterName("Bốn ").value_or(""), "Tên nhân vật quá ngắn");
  EXPECT_FALSE(checkCharacterName("Đạt Đỗ"));
  EXPECT_FALSE(checkCharacterName("Ơơơơơơơơơơơơơơơ"));  // 15 characters, 30 bytes
  // Past the limit of fifteen letters. value() throws if the name is accepted, which also fails
  // the test.
  EXPECT_EQ(checkCharacterName("Ơơơơơơơơơơơơơơơơ").value(), "Tên nhân vật không được quá 15 kí tự");
  // A line feed inside the name is enough for a refusal, and so are the bytes 0xff and 0xfe, which
  // never occur in valid UTF-8.
  EXPECT_TRUE(checkCharacterName("ab\ncdef"));
  EXPECT_TRUE(checkCharacterName("abc\xff\xfe"));
}

// The key must ignore letter case and the way an accent is encoded, yet keep the accents
// themselves: "Nhân" and "Nhan" stay two names.
TEST(NameRulesTest, NamesThatLookAlikeAreOneName) {
  const std::string key = characterNameKey("Nạn Nhân");
  // When adding rows, mind that a hex escape swallows every hex digit after it: "\xa3n" ends
  // before the n, but a following a to f would become part of the escape.
  const char* same[] = {
      "NẠN NHÂN",
      "na\xcc\xa3n Nha\xcc\x82n",  // decomposed: a + combining dot below, a + combining circumflex
      "nạn nhân",
  };
  for (const char* name : same) EXPECT_EQ(characterNameKey(name), key) << name;
  EXPECT_NE(characterNameKey("Nạn Nhan"), key);

  // Invisible or look-alike characters are refused outright.
  const char* refused[] = {
      "Nạn\xc2\xa0Nhân",         // no-break space
      "Nạn\xe2\x80\xafNhân",    // narrow no-break space
      "Nạn Nh\xe2\x80\x8bân",   // zero-width space (a format character)
      "Nạn Nhân\xe2\x80\x8e",   // left-to-right mark
      "Nạn\xe2\x80\xa8Nhân",    // line separator
      "Nạn Nh\xc2\x85ân",        // a C1 control
  };
  for (const char* name : refused) EXPECT_EQ(checkCharacterName(name).value_or("accepted"), "Tên nhân vật không hợp lệ") << name;
  // The same words with an ordinary space pass, so the refusals above come from the special
  // characters alone.
  EXPECT_FALSE(checkCharacterName("Nạn Nhân"));
}

TEST(CommandLineTest, FlagsAndTheirErrors) {
  // Port 0 and a WebSocket port of -1 are both legal values here, while -1 is refused for
  // --antibot-every below.
  const auto ok = parseCommandLine({"--tcp-port", "0", "--ws-port", "-1", "--login-queue", "5", "--log-level", "debug",
                                    "--tls-self-signed", "--data-dir", "/tmp/x", "--download-port", "14446",
                                    "--antibot-every", "30", "--antibot-now"});
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.config.tcpPort, 0);
  EXPECT_EQ(ok.config.wsPort, -1);
  EXPECT_EQ(ok.config.loginQueueSeconds, 5);
  EXPECT_EQ(ok.config.logLevel, LogLevel::Debug);
  // --tls-self-signed turns TLS on by itself, without the certificate and key files that the other
  // TLS flags name.
  EXPECT_TRUE(ok.config.tlsEnabled());
  EXPECT_EQ(ok.config.downloadPort, 14446);
  EXPECT_EQ(ok.config.antiBotEveryMinutes, 30);
  EXPECT_TRUE(ok.config.antiBotNow);
  EXPECT_EQ(ServerConfig{}.antiBotEveryMinutes, 0) << "the schedule is off by default";
  const struct {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--tcp-port", "70000"}, "bad value for --tcp-port"},
      {{"--tcp-port"}, "--tcp-port needs N"},
      {{"--frobnicate"}, "unknown flag --frobnicate"},
      {{"--log-level", "loud"}, "bad value for --log-level"},
      {{"--antibot-every", "-1"}, "bad value for --antibot-every"},
      {{"--tls-cert", "c.pem"}, "--tls-cert needs --tls-key"},
  };
  // rfind with position 0 can match only at the start, so the expected text is a prefix and the
  // real message may go on after it. Port 70000 fails because a port ends at 65535.
  for (const auto& b : bad) EXPECT_EQ(parseCommandLine(b.args).error.rfind(b.error, 0), 0u) << parseCommandLine(b.args).error;
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  EXPECT_TRUE(parseCommandLine({"-h"}).help);
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
  EXPECT_EQ(versionText(), std::string("kovara-server ") + KVO_VERSION + "\n");
  EXPECT_NE(usageText().find("--download-port"), std::string::npos);
  EXPECT_NE(usageText().find("--version"), std::string::npos);
  // This machine only unless asked: a first run is not reachable from the network.
  EXPECT_EQ(ServerConfig{}.bindAddress, "127.0.0.1");
  EXPECT_EQ(parseCommandLine({"--bind", "0.0.0.0"}).config.bindAddress, "0.0.0.0");
}

TEST(WsServerHandshakeTest, UpgradesOnlyProperRequestsForThePath) {
  // The Connection header lists two tokens, so the check has to find Upgrade within the list
  // instead of comparing the whole value. The key is the sample from the WebSocket standard, which
  // fixes the accept value expected below.
  const std::string good =
      "GET / HTTP/1.1\r\nHost: x:1\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  const auto up = answerWsUpgrade(good, "/");
  ASSERT_TRUE(up.accepted) << up.error;
  EXPECT_NE(up.response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos);
  const struct {
    std::string from, to;
    const char* status;
  } bad[] = {
      {"GET / ", "GET /other ", "404"},
      {"GET / ", "POST / ", "405"},
      {"Version: 13", "Version: 8", "426"},
      {"Upgrade: websocket", "Upgrade: h2c", "400"},
      {"dGhlIHNhbXBsZSBub25jZQ==", "short", "400"},
  };
  for (const auto& b : bad) {
    std::string request = good;
    // Each row changes one piece of the good request, so the status belongs to that change. The
    // text in "from" must occur in the request: otherwise find gives npos and replace throws.
    request.replace(request.find(b.from), b.from.size(), b.to);
    const auto answer = answerWsUpgrade(request, "/");
    EXPECT_FALSE(answer.accepted) << b.to;
    // "HTTP/1.1 " is nine characters long, so the three digits from index 9 are the status code.
    EXPECT_EQ(answer.response.substr(9, 3), b.status) << b.to;
  }
}

}  // namespace
}  // namespace kvo::server

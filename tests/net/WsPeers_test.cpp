// WsTransport against WebSocket and TLS implementations nobody here wrote:
// python3-websockets (plain and TLS), node's ws and openssl s_server.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "net/NetConfig.h"
#include "net/NetError.h"
#include "net/WsTransport.h"
#include "net/support/NetSettings.h"
#include "net/support/PeerProcess.h"
#include "net/support/WaitUntil.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

using test::PeerProcess;
using test::SelfSignedLocalhost;

// Time a peer gets to start and print its port line; once it runs out, WaitForPort returns 0 and
// Peer::Start fails the test.
constexpr int kStartMs = 8000;

// Byte i is (i * 31 + seed) mod 256, so seed 3 gives 3, 34, 65. As 31 is odd, all 256 values come
// up before the pattern repeats, and a lost or shifted byte shows in the comparison.
std::vector<uint8_t> pattern(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
  return v;
}

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Big-endian: the bytes 0, 1, 0, 0 give 65536. The top bytes are widened to uint32_t before the
// shift, so a first byte of 0x80 or more does not run into the sign bit of an int.
uint32_t readLength(WsTransport& ws) {
  const std::vector<uint8_t> b = ws.ReadBytes(4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// Returns the NetError text, or "" once connected, so success and failure are checked the same
// way. The transport is local: each call makes a fresh connection under the settings of that
// moment.
std::string connectFailure(const std::string& host, int port) {
  WsTransport ws;
  try {
    ws.Connect(host, port);
  } catch (const NetError& e) {
    return e.what();
  }
  return "";
}

// Starts a peer and waits for its "PORT n" line.
struct Peer {
  std::unique_ptr<PeerProcess> process;
  int port = 0;

  // ASSERT_GT returns from Start, not from its caller, and needs a void function, so the port is
  // handed over through the member.
  void Start(std::vector<std::string> argv, std::vector<std::string> env = {}, const std::string& marker = "PORT") {
    process = std::make_unique<PeerProcess>(std::move(argv), std::move(env));
    port = process->WaitForPort(marker, kStartMs);
    ASSERT_GT(port, 0) << "peer did not start: " << process->Output();
  }
};

using test::NetSettings;

// ---- python3-websockets, plain and TLS ----

struct PythonPeers {
  Peer plain, tls;
};
// Shared by the tests of one suite; deleting it destroys both PeerProcess objects, which kills the
// two peers.
PythonPeers* gPython = nullptr;

// WithParamInterface adds just the parameter, because NetSettings already has ::testing::Test as
// its base.
class PythonWsTest : public NetSettings, public ::testing::WithParamInterface<bool> {
 protected:
  static void SetUpTestSuite() {
    gPython = new PythonPeers;
    const std::string script = test::PeerScript("ws_peer.py");
    gPython->plain.Start({"/usr/bin/python3", script});
    gPython->tls.Start({"/usr/bin/python3", script, "--cert", SelfSignedLocalhost().certPem, "--key",
                        SelfSignedLocalhost().keyPem});
  }
  static void TearDownTestSuite() {
    delete gPython;
    gPython = nullptr;
  }

  bool Tls() const { return GetParam(); }

  // Connected to the python peer at path, over TLS when the parameter says so (trusting
  // the test certificate through the extra CA file).
  void Open(WsTransport& ws, const std::string& path) {
    // The settings must be in place before Connect. With TLS the host has to be "localhost", since
    // that is the name the certificate was issued for.
    NetConfig::SetWssDuongDan(path);
    NetConfig::SetWssDungTls(Tls());
    if (Tls()) NetConfig::SetWssTepCaThem(SelfSignedLocalhost().certPem);
    ws.Connect("localhost", Tls() ? gPython->tls.port : gPython->plain.port);
  }
};

TEST_P(PythonWsTest, EveryFlushArrivesAsOneBinaryFrame) {
  WsTransport ws;
  Open(ws, "/echo");
  // Sizes on both sides of each WebSocket length form: up to 125 fits the 7-bit field, 126 to
  // 65535 takes 16 bits, 65536 and up takes 64.
  const size_t sizes[] = {1, 125, 126, 1000, 65535, 65536, 200000};
  const std::vector<uint8_t> data = pattern(200000, 3);
  for (size_t n : sizes) {
    // Two writes per flush must still make one frame: 125 goes in as 62 and 63 bytes, and for n =
    // 1 the first write is empty.
    ws.Write(data, 0, static_cast<int>(n / 2));
    ws.Write(data, static_cast<int>(n / 2), static_cast<int>(n - n / 2));
    ws.Flush();
  }
  for (size_t n : sizes) {
    ASSERT_EQ(readLength(ws), n) << "flush of " << n;
    EXPECT_TRUE(ws.ReadBytes(static_cast<int>(n)) == std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(n)));
  }
}

TEST_P(PythonWsTest, FramesOfEverySizeReadAsOneStream) {
  WsTransport ws;
  Open(ws, "/sizes");
  std::vector<uint8_t> expected;
  const size_t sizes[] = {0, 125, 126, 65535, 65536, 1 << 20};
  for (int i = 0; i < 6; ++i) {
    // Frame i carries the pattern with seed i, which must match what the peer sends on /sizes; the
    // empty frame adds nothing.
    const auto p = pattern(sizes[i], i);
    expected.insert(expected.end(), p.begin(), p.end());
  }
  std::vector<uint8_t> got;
  while (got.size() < expected.size()) {
    // 7777 does not line up with the frame sizes, so reads cross frame borders. The total is
    // 1179898 bytes: 151 full reads and a last one of 5571. Asking for more than is left would
    // wait for bytes that never come.
    const int chunk = static_cast<int>(std::min<size_t>(7777, expected.size() - got.size()));
    const auto part = ws.ReadBytes(chunk);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(ws.Available(), 0);
}

TEST_P(PythonWsTest, MessageSplitAcrossTwoFramesReadsWhole) {
  WsTransport ws;
  Open(ws, "/split");
  EXPECT_EQ(ws.ReadSByte(), 7);
  // 0, 5 is the big-endian length of the "hello" that follows.
  EXPECT_EQ(ws.ReadBytes(2), (std::vector<uint8_t>{0, 5}));
  EXPECT_EQ(ws.ReadBytes(5), bytes("hello"));
}

TEST_P(PythonWsTest, PingIsAnsweredWithItsPayloadAndNeverRead) {
  WsTransport ws;
  Open(ws, "/ping");
  EXPECT_EQ(ws.ReadBytes(7), bytes("pong ok"));
}

TEST_P(PythonWsTest, ServerCloseEndsTheReader) {
  WsTransport ws;
  Open(ws, "/close");
  EXPECT_EQ(ws.ReadBytes(3), bytes("bye"));
  // The close is noticed on another thread, some time after "bye" has been read, hence the wait.
  // LyDoDong then holds the specific reason, while a read throws the general message.
  ASSERT_TRUE(test::WaitUntil([&] { return !ws.IsOpen(); }));
  EXPECT_EQ(ws.LyDoDong(), "máy chủ đóng WebSocket");
  try {
    ws.ReadSByte();
    ADD_FAILURE() << "read after the server's close";
  } catch (const NetError& e) {
    EXPECT_STREQ(e.what(), "WebSocket đã đóng");
  }
}

TEST_P(PythonWsTest, WritingToAConnectionTheServerDroppedFailsWithoutKillingUs) {
  WsTransport ws;
  Open(ws, "/drop");
  EXPECT_EQ(ws.ReadBytes(3), bytes("bye"));
  ASSERT_TRUE(test::WaitUntil([&] { return !ws.IsOpen(); }));
  EXPECT_EQ(ws.LyDoDong(), "kết nối WebSocket đứt");
  const std::vector<uint8_t> data(16384, 1);
  int failures = 0;
  // The kernel may accept a send after the peer has gone and report the error on a later one, so
  // up to 50 flushes, 2 ms apart, are tried until one throws. An unhandled SIGPIPE would end the
  // whole test program instead.
  for (int i = 0; i < 50 && failures == 0; ++i) {
    try {
      ws.Write(data, 0, static_cast<int>(data.size()));
      ws.Flush();
    } catch (const NetError&) {
      ++failures;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(failures, 0);
}

TEST_P(PythonWsTest, CloseFailsAWaitingRead) {
  WsTransport ws;
  Open(ws, "/echo");
  // The future is declared after ws, so it is destroyed first; its destructor waits for the reader
  // thread, which still uses ws.
  auto reader = std::async(std::launch::async, [&]() -> std::string {
    try {
      ws.ReadSByte();
    } catch (const NetError& e) {
      return e.what();
    }
    return "";
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ws.Close();
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_EQ(reader.get(), "WebSocket đã đóng");
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, PythonWsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

using PythonTlsTrustTest = PythonWsTest;

// Runs without a parameter, so it must not call Tls() or Open(): GetParam() aborts outside TEST_P.
// Under its own suite name it also gets its own pair of peers from SetUpTestSuite.
TEST_F(PythonTlsTrustTest, SelfSignedCertificateNeedsTrustOrTheSkipSetting) {
  NetConfig::SetWssDungTls(true);
  NetConfig::SetWssDuongDan("/echo");
  const int port = gPython->tls.port;
  EXPECT_NE(connectFailure("localhost", port).find("chứng chỉ không hợp lệ"), std::string::npos);

  NetConfig::SetWssBoQuaChungChi(true);
  EXPECT_EQ(connectFailure("localhost", port), "");
  EXPECT_EQ(connectFailure("127.0.0.1", port), "");  // the name is not checked either

  // Skipping is switched off again before the CA file is set; otherwise the next connect would
  // succeed without showing that the file is used.
  NetConfig::SetWssBoQuaChungChi(false);
  NetConfig::SetWssTepCaThem(SelfSignedLocalhost().certPem);
  EXPECT_EQ(connectFailure("localhost", port), "");
  // Trusted, but issued for another name.
  EXPECT_NE(connectFailure("127.0.0.1", port).find("chứng chỉ không hợp lệ"), std::string::npos);

  NetConfig::SetWssTepCaThem("/nonexistent/ca.pem");
  EXPECT_NE(connectFailure("localhost", port).find("không đọc được tệp CA /nonexistent/ca.pem"), std::string::npos);
}

// ---- node's ws ----

TEST_F(NetSettings, NodeWsEchoesBinaryFrames) {
  Peer node;
  node.Start({"/usr/bin/node", test::PeerScript("ws_echo.js")}, {"NODE_PATH=/usr/share/nodejs"});
  WsTransport ws;
  ws.Connect("127.0.0.1", node.port);
  const std::vector<uint8_t> data = pattern(70000, 9);
  // One size for each length form. All three are sent before any reply is read, so the replies
  // must also come back in order.
  for (int n : {3, 126, 70000}) {
    ws.Write(data, 0, n);
    ws.Flush();
  }
  for (int n : {3, 126, 70000}) {
    ASSERT_EQ(readLength(ws), static_cast<uint32_t>(n));
    EXPECT_TRUE(ws.ReadBytes(n) == std::vector<uint8_t>(data.begin(), data.begin() + n));
  }
}

// ---- openssl s_server ----
// s_server -www answers the upgrade with a plain HTTP page, so a connection that got
// through TLS ends with the "not a WebSocket" message.

class OpensslServerTest : public NetSettings {
 protected:
  void Start(const std::string& version) {
    const auto& cert = SelfSignedLocalhost();
    // Port 0 lets the kernel pick a free port, which s_server reports on its ACCEPT line;
    // WaitForPort takes the number after the last colon.
    server.Start({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert.certPem, "-key",
                  cert.keyPem, "-www", version},
                 {}, "ACCEPT");
    NetConfig::SetWssDungTls(true);
  }
  Peer server;
};

constexpr const char* kThroughTls = "máy chủ không nhận WebSocket: HTTP/1.0 200 ok";

TEST_F(OpensslServerTest, Tls12ServerWithSelfSignedCertificate) {
  Start("-tls1_2");
  EXPECT_NE(connectFailure("localhost", server.port).find("chứng chỉ không hợp lệ"), std::string::npos);
  NetConfig::SetWssBoQuaChungChi(true);
  EXPECT_EQ(connectFailure("localhost", server.port), kThroughTls);
  NetConfig::SetWssBoQuaChungChi(false);
  NetConfig::SetWssTepCaThem(SelfSignedLocalhost().certPem);
  EXPECT_EQ(connectFailure("localhost", server.port), kThroughTls);
}

TEST_F(OpensslServerTest, Tls13OnlyServerIsRefused) {
  Start("-tls1_3");
  NetConfig::SetWssTepCaThem(SelfSignedLocalhost().certPem);
  // With the certificate both trusted and exempt from checking, it cannot be the cause of the
  // failure, which leaves the TLS handshake itself.
  NetConfig::SetWssBoQuaChungChi(true);
  const std::string failure = connectFailure("localhost", server.port);
  EXPECT_NE(failure.find("bắt tay TLS thất bại"), std::string::npos) << failure;
}

}  // namespace
}  // namespace kvo

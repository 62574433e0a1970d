/*
 * Runs the TCP transport against a real peer on the loopback address. The peer's script runs
 * alongside the test, and gates order the two sides where timing would otherwise decide the
 * result. Covered are buffered writes, reads up to the end of the stream, closing during a blocked
 * read, and the errors a caller receives. Failures arrive as NetError, and a transport that failed
 * to connect can still be closed.
 */
#include "net/TcpTransport.h"

#include <gtest/gtest.h>

#include <future>

#include "net/NetConfig.h"
#include "net/NetError.h"
#include "net/support/Gate.h"
#include "net/support/RawPeer.h"
#include "net/support/WaitUntil.h"

namespace kvo {
namespace {

using test::RawConn;
using test::RawPeer;

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(TcpTransport, CloseWithoutConnectIsHarmless) {
  TcpTransport t;
  t.Close();
  t.Close();
  EXPECT_FALSE(t.IsOpen());
  EXPECT_EQ(t.Available(), 0);
  EXPECT_TRUE(t.CoLuongRieng());
}

TEST(TcpTransport, WritesWaitForFlushAndReadsFollowTheStream) {
  test::Gate observed;
  std::vector<uint8_t> beforeFlush, afterFlush;
  RawPeer peer([&](RawConn& c) {
    beforeFlush = c.ReadAvailable(100);
    // Opened after the peer has looked for early data. The test waits for it before flushing,
    // otherwise bytes flushed too soon could land in beforeFlush.
    observed.Open();
    afterFlush = c.Read(5);
    c.Send(std::string("\xFFhello world", 12));
  });
  TcpTransport t;
  t.Connect("127.0.0.1", peer.port());
  EXPECT_TRUE(t.IsOpen());
  const std::vector<uint8_t> data = bytes("xxabcdeyy");
  // Offset 2 and count 5 pick "abcde" out of the nine bytes, so the padding must not reach the
  // peer.
  t.Write(data, 2, 5);
  observed.Wait();
  t.Flush();
  // The peer's first byte is 0xFF, which reads as -1 when signed.
  EXPECT_EQ(t.ReadSByte(), -1);
  EXPECT_EQ(t.ReadBytes(5), bytes("hello"));
  EXPECT_EQ(t.ReadBytes(0), std::vector<uint8_t>{});
  EXPECT_EQ(t.ReadBytes(100), bytes(" world"));  // the peer closed: fewer than asked
  EXPECT_THROW(t.ReadSByte(), NetError);
  EXPECT_TRUE(beforeFlush.empty());
  EXPECT_EQ(afterFlush, bytes("abcde"));
}

TEST(TcpTransport, AvailableIsAFlagNotACount) {
  test::Gate done;
  RawPeer peer([&](RawConn& c) {
    c.Send(std::string(500, 'q'));
    // Keeps the connection open until the last check, so the final 0 from Available means that no
    // data is waiting and not that the peer has gone.
    done.Wait();
  });
  TcpTransport t;
  t.Connect("127.0.0.1", peer.port());
  ASSERT_TRUE(test::WaitUntil([&] { return t.Available() != 0; }));
  EXPECT_EQ(t.Available(), 1);
  t.ReadSByte();
  EXPECT_EQ(t.Available(), 1);  // the rest sits in the read buffer
  // 1 + 499 uses up all 500 bytes.
  t.ReadBytes(499);
  EXPECT_EQ(t.Available(), 0);
  done.Open();
}

TEST(TcpTransport, CloseFailsAReadBlockedOnAnotherThread) {
  test::Gate done;
  RawPeer peer([&](RawConn&) { done.Wait(); });
  TcpTransport t;
  t.Connect("127.0.0.1", peer.port());
  auto reader = std::async(std::launch::async, [&] { return t.ReadSByte(); });
  // Gives the reader time to enter its blocking read, so that Close meets a read in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.Close();
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_THROW(reader.get(), NetError);
  EXPECT_FALSE(t.IsOpen());
  done.Open();
}

TEST(TcpTransport, ConnectFailuresReachTheCaller) {
  // The peer in the next line lives only long enough to obtain a port number. Once it is destroyed
  // nothing should be listening there, and connecting is refused.
  int closedPort = 0;
  { RawPeer gone([](RawConn&) {}); closedPort = gone.port(); }
  // One row for each stage that can fail: connecting, name lookup (.invalid is reserved and does
  // not resolve) and the port range, as 70000 exceeds 65535.
  const struct {
    std::string host;
    int port;
    std::string fragment;
  } cases[] = {
      {"127.0.0.1", closedPort, "không kết nối được tới 127.0.0.1:"},
      {"no-such-host.invalid", 80, "không tìm thấy máy chủ no-such-host.invalid"},
      {"127.0.0.1", 70000, "cổng không hợp lệ"},
  };
  for (const auto& c : cases) {
    TcpTransport t;
    try {
      t.Connect(c.host, c.port);
      ADD_FAILURE() << "connected to " << c.host;
    } catch (const NetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
    EXPECT_FALSE(t.IsOpen());
    t.Close();
  }
}

TEST(TcpTransport, WriteRangeOutsideTheArrayIsRefused) {
  TcpTransport t;
  const std::vector<uint8_t> data(4);
  EXPECT_THROW(t.Write(data, 2, 3), NetError);
  EXPECT_THROW(t.Write(data, -1, 1), NetError);
  // An empty range exactly at the end is valid, and needs no connection.
  EXPECT_NO_THROW(t.Write(data, 4, 0));
}

}  // namespace
}  // namespace kvo

// WsTransport against a raw-socket peer of our own, for what real servers never send.
#include "net/WsTransport.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "net/NetConfig.h"
#include "net/NetError.h"
#include "net/support/Gate.h"
#include "net/support/NetSettings.h"
#include "net/support/RawPeer.h"
#include "net/support/WaitUntil.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

using test::RawConn;
using test::RawPeer;
using test::ServerFrame;

// Byte i is (i * 13 + seed) mod 256, so seed 5 gives 5, 18, 31. Different seeds give different
// bytes at every position, which lets a test tell neighbouring frames apart.
std::vector<uint8_t> pattern(size_t n, uint8_t seed = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed);
  return v;
}

class WsTransportTest : public test::NetSettings {
 protected:
  WsTransportTest() : NetSettings(3000) {}

  // The message Connect fails with against a peer running script ("" if it connects).
  std::string ConnectFailure(RawPeer::Script script) {
    // Declared before ws so that it is destroyed after it: the client socket closes first, which
    // ends a script sitting in WaitClientEof, and the peer can then join its thread.
    RawPeer peer(std::move(script));
    WsTransport ws;
    try {
      ws.Connect("127.0.0.1", peer.port());
    } catch (const NetError& e) {
      EXPECT_FALSE(ws.IsOpen());
      return e.what();
    }
    return "";
  }
};

// Accepts the handshake, then runs script.
RawPeer::Script accepting(RawPeer::Script script) {
  return [script = std::move(script)](RawConn& c) {
    const std::string request = c.ReadRequest();
    // An empty request means there is no key to answer, so the script is not run.
    if (request.empty()) return;
    c.Send(RawConn::Accept101(request));
    script(c);
  };
}

TEST_F(WsTransportTest, HandshakeRequestHasPathHostPortAndFreshKey) {
  // Set without a leading slash; the request line must still say /game.
  NetConfig::SetWssDuongDan("game");
  std::string request;
  test::Gate done;
  RawPeer peer([&](RawConn& c) {
    // Written on the peer's thread but read by the test without a lock. That works because the
    // answer goes out after this line, and Connect returns only once it has the answer.
    request = c.ReadRequest();
    c.Send(RawConn::Accept101(request));
    // Holds the connection open until the test has checked IsOpen; a script that returned here
    // would let the peer close it.
    done.Wait();
  });
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  EXPECT_TRUE(ws.IsOpen());
  done.Open();
  const std::string head = "GET /game HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ";
  EXPECT_EQ(request.substr(0, head.size()), head);
  // The key is 16 bytes in base64, which always makes 24 characters with the padding.
  EXPECT_EQ(RawConn::KeyOf(request).size(), 24u);
  EXPECT_TRUE(request.ends_with("\r\nSec-WebSocket-Version: 13\r\n\r\n"));
}

TEST_F(WsTransportTest, EachFlushIsOneMaskedBinaryFrameWithItsOwnMask) {
  std::vector<RawConn::Frame> frames;
  std::vector<uint8_t> afterEmptyFlush;
  test::Gate sent;
  // Optional, so that the test can destroy the peer, and so join its thread, before it reads
  // frames and afterEmptyFlush, which the script fills without a lock.
  std::optional<RawPeer> peer;
  peer.emplace(accepting([&](RawConn& c) {
    for (int i = 0; i < 3; ++i) frames.push_back(c.ReadFrame());
    // The gate opens after the empty flush, so the 100 ms look that follows covers what that flush
    // might have sent.
    sent.Wait();
    afterEmptyFlush = c.ReadAvailable(100);
  }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer->port());
  const std::vector<uint8_t> big = pattern(65536);
  ws.Write(big, 0, 100);
  ws.Write(big, 100, 25);  // two writes, one flush: one frame of 125
  ws.Flush();
  ws.Write(big, 0, 126);
  ws.Flush();
  ws.Write(big, 0, 65536);
  ws.Flush();
  ws.Flush();  // nothing written: nothing sent
  sent.Open();
  peer.reset();  // joins the script before the checks
  ASSERT_EQ(frames.size(), 3u);
  // 0x82 is the final-frame bit plus the binary opcode. The second byte is the mask bit 0x80 plus
  // the length code: 0xFD holds 125 itself, 0xFE (126) announces two length bytes, 0x007E = 126,
  // and 0xFF (127) announces eight, here 0x10000 = 65536.
  const std::vector<uint8_t> headers[] = {{0x82, 0xFD}, {0x82, 0xFE, 0x00, 0x7E},
                                          {0x82, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0}};
  const size_t sizes[] = {125, 126, 65536};
  for (size_t i = 0; i < 3; ++i) {
    const auto& h = frames[i].header;
    // The last four header bytes are the mask, which differs from run to run, so they are cut off
    // before the comparison.
    EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.end() - 4), headers[i]) << i;
    EXPECT_EQ(frames[i].payload, std::vector<uint8_t>(big.begin(), big.begin() + static_cast<long>(sizes[i])));
  }
  const auto maskOf = [&](size_t i) { return std::vector<uint8_t>(frames[i].header.end() - 4, frames[i].header.end()); };
  // Fails only when all three masks are equal, as a constant mask would make them; two equal ones
  // are let through.
  EXPECT_FALSE(maskOf(0) == maskOf(1) && maskOf(1) == maskOf(2));
  EXPECT_TRUE(afterEmptyFlush.empty());
}

TEST_F(WsTransportTest, FramesJoinIntoOneStreamAndControlFramesStayOut) {
  std::promise<RawConn::Frame> pong;
  test::Gate done;
  RawPeer peer(accepting([&](RawConn& c) {
    // All frames leave in one Send, so the client cannot rely on one frame per socket read and has
    // to find the borders from the headers.
    std::vector<uint8_t> out;
    const auto add = [&](uint8_t b0, const std::vector<uint8_t>& p) {
      const auto f = ServerFrame(b0, p);
      out.insert(out.end(), f.begin(), f.end());
    };
    add(0x82, {1, 2, 3});
    add(0x82, {});                 // zero length: nothing
    add(0x89, {'p', 'i', 'n', 'g'});  // answered, never queued
    add(0x8A, {9, 9});             // unsolicited pong: ignored
    add(0x02, {4, 5});             // not final: FIN is ignored
    add(0x80, {6});                // continuation
    add(0x81, {7});                // text counts as data too
    c.Send(out);
    // The test writes nothing itself, so the first frame from the client must be the pong.
    pong.set_value(c.ReadFrame());
    done.Wait();
  }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  // 3 + 2 + 1 + 1 data bytes from four frames; the empty frame, the ping and the unsolicited pong
  // add none.
  EXPECT_EQ(ws.ReadBytes(7), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ws.Available(), 0);
  const RawConn::Frame answer = pong.get_future().get();  // ReadFrame has its own deadline
  EXPECT_EQ(answer.opcode, WsOpcode::Pong);
  EXPECT_EQ(answer.payload, (std::vector<uint8_t>{'p', 'i', 'n', 'g'}));
  done.Open();
}

// The session reads replies on its own thread; once it stops reading, the frame reader
// takes the stream again, so a ping still gets its pong and data still queues up.
TEST_F(WsTransportTest, PingsAreAnsweredWhileTheSessionReadsAndAfterItStops) {
  std::promise<RawConn::Frame> readingPong, idlePong;
  test::Gate idle, done;
  RawPeer peer(accepting([&](RawConn& c) {
    for (uint8_t i = 0; i < 20; ++i) {  // round trips, as a session makes them
      if (c.ReadFrame().payload != std::vector<uint8_t>{i}) return;
      c.Send(ServerFrame(0x82, {i}));
    }
    // 7 is sent only after the pong has come in, so the client's read has to answer the ping while
    // it is still waiting for data.
    c.Send(ServerFrame(0x89, {'a'}));
    readingPong.set_value(c.ReadFrame());
    c.Send(ServerFrame(0x82, {7}));
    idle.Wait();
    c.Send(ServerFrame(0x89, {'b'}));
    idlePong.set_value(c.ReadFrame());
    c.Send(ServerFrame(0x82, {99}));
    done.Wait();
  }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  for (uint8_t i = 0; i < 20; ++i) {
    ws.Write(std::vector<uint8_t>{i}, 0, 1);
    ws.Flush();
    ASSERT_EQ(ws.ReadSByte(), i);
  }
  EXPECT_EQ(ws.ReadSByte(), 7);  // the ping before it was answered by this read
  const RawConn::Frame a = readingPong.get_future().get();
  EXPECT_EQ(a.opcode, WsOpcode::Pong);
  EXPECT_EQ(a.payload, std::vector<uint8_t>{'a'});
  idle.Open();  // nobody reads from here on
  const RawConn::Frame b = idlePong.get_future().get();
  EXPECT_EQ(b.opcode, WsOpcode::Pong);
  EXPECT_EQ(b.payload, std::vector<uint8_t>{'b'});
  // Waits on Available instead of reading, because a read would take over the stream and hide
  // whether the frame reader queues data by itself.
  ASSERT_TRUE(test::WaitUntil([&] { return ws.Available() == 1; }));
  EXPECT_EQ(ws.ReadSByte(), 99);
  done.Open();
}

// More than the kernel's socket buffers hold: the frame reader stops at its bound while the
// session does not read, and every byte arrives once it does.
TEST_F(WsTransportTest, ReaderStopsAtItsBoundWhileTheSessionLagsAndLosesNothing) {
  // 24576 frames of 1000 bytes, about 24.6 million bytes of payload.
  constexpr size_t frame = 1000, frames = 24 * 1024;
  RawPeer peer(accepting([&](RawConn& c) {
    for (size_t i = 0; i < frames; ++i) c.Send(ServerFrame(0x82, pattern(frame, static_cast<uint8_t>(i))));
  }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  ASSERT_TRUE(test::WaitUntil([&] { return ws.Available() >= WsTransport::NHAN_TOI_DA; }, 5000));
  // The queue may pass the limit by up to one frame: one byte below it, a whole 1000-byte frame
  // can still go in, giving NHAN_TOI_DA + 999.
  constexpr int bound = WsTransport::NHAN_TOI_DA + static_cast<int>(frame);
  for (int look = 0; look < 50; ++look) {  // sampled while the peer still has data to send
    ASSERT_LE(ws.Available(), bound);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Each read makes room for the peer's remaining data. Neighbouring frames have different seeds,
  // so a dropped or swapped frame fails at its index i.
  for (size_t i = 0; i < frames; ++i) {
    ASSERT_TRUE(ws.ReadBytes(static_cast<int>(frame)) == pattern(frame, static_cast<uint8_t>(i))) << i;
  }
}

TEST_F(WsTransportTest, MarkAndRollbackWorkOnTheQueue) {
  test::Gate done;
  RawPeer peer(accepting([&](RawConn& c) {
    c.Send(ServerFrame(0x82, {10, 20}));
    c.Send(ServerFrame(0x82, {30, 40, 50}));  // a message split across two frames
    done.Wait();
  }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  // The mark is set before the first byte. The four bytes read after it span both frames, and
  // Rollback must bring all of them back, not just those of the current frame.
  ws.Mark();
  EXPECT_EQ(ws.ReadSByte(), 10);
  EXPECT_EQ(ws.ReadBytes(3), (std::vector<uint8_t>{20, 30, 40}));
  ws.Rollback();
  EXPECT_EQ(ws.ReadBytes(5), (std::vector<uint8_t>{10, 20, 30, 40, 50}));
  done.Open();
}

TEST_F(WsTransportTest, HandshakeFailuresGiveTheirMessages) {
  // The status is right and the accept value is not, so this case gets past the status check and
  // fails on the key.
  const std::string request101 = "HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: wrong\r\n\r\n";
  const struct {
    const char* name;
    RawPeer::Script script;
    std::string message;
  } cases[] = {
      {"not 101",
       [](RawConn& c) {
         c.ReadRequest();
         c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
       },
       "máy chủ không nhận WebSocket: HTTP/1.1 404 Not Found"},
      {"wrong accept",
       [&](RawConn& c) {
         c.ReadRequest();
         c.Send(request101);
       },
       "Sec-WebSocket-Accept không khớp - bên kia không phải WebSocket"},
      {"header never ends, cut at 8192",
       [](RawConn& c) {
         const std::string request = c.ReadRequest();
         // The accept value sits past the cut, so only the first 8192 characters are judged.
         c.Send("HTTP/1.1 101 X\r\nX: " + std::string(9000, 'a') + "\r\n" +
                RawConn::Accept101(request).substr(std::string_view("HTTP/1.1 101 Switching Protocols\r\n").size()));
         // Keeps the connection open so that the failure comes from the 8192 cut and not from the
         // peer closing.
         c.WaitClientEof(3000);
       },
       "Sec-WebSocket-Accept không khớp - bên kia không phải WebSocket"},
      {"closed mid-handshake",
       [](RawConn& c) {
         // The script returns after half a status line, and the connection closes before the
         // header is complete.
         c.ReadRequest();
         c.Send("HTTP/1.1 101 Swi");
       },
       "máy chủ đóng kết nối giữa lời chào WebSocket"},
      {"closed before answering", [](RawConn&) {}, "máy chủ đóng kết nối giữa lời chào WebSocket"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConnectFailure(c.script), c.message) << c.name;
}

TEST_F(WsTransportTest, CutAnswerWithAcceptInsideIsAccepted) {
  EXPECT_EQ(ConnectFailure([](RawConn& c) {
              const std::string request = c.ReadRequest();
              // Dropping the last two characters removes the blank line that ends the header, and
              // the long X line then runs past 8192. The accept value comes before the cut, so the
              // connection must succeed.
              c.Send(RawConn::Accept101(request).substr(0, RawConn::Accept101(request).size() - 2) +
                     "X: " + std::string(9000, 'a'));
              c.WaitClientEof(3000);
            }),
            "");
}

TEST_F(WsTransportTest, BrokenFramesEndTheReaderWithTheirMessage) {
  // In the first case 0x81 is the mask bit plus length 1, hence doDai=1. In the second, 0x7F
  // announces eight length bytes holding 0x02000001 = 33554433. The third promises 5 bytes and
  // brings 2, and the fourth stops after one of its two length bytes.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"masked server frame", {0x82, 0x81, 1, 2, 3, 4, 5}, "khung WebSocket không hợp lệ: doDai=1"},
      {"one past the cap", {0x82, 0x7F, 0, 0, 0, 0, 0x02, 0, 0, 0x01}, "khung WebSocket không hợp lệ: doDai=33554433"},
      {"ends mid-frame", {0x82, 0x05, 1, 2}, "kết nối WebSocket đứt giữa phần thân khung"},
      {"ends mid-header", {0x82, 0x7E, 0x01}, "kết nối WebSocket đứt"},
      {"server close", {0x88, 0x00}, "máy chủ đóng WebSocket"},
  };
  for (const auto& c : cases) {
    // Bytes queued before the bad frame are still delivered; then reads fail.
    std::vector<uint8_t> stream = ServerFrame(0x82, {42});
    stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
    RawPeer peer(accepting([&](RawConn& conn) { conn.Send(stream); }));
    WsTransport ws;
    ws.Connect("127.0.0.1", peer.port());
    // Waiting for the end before the first read shows that 42 outlives the connection: the queue
    // is emptied first, and only then do reads throw.
    ASSERT_TRUE(test::WaitUntil([&] { return !ws.IsOpen(); })) << c.name;
    EXPECT_EQ(ws.LyDoDong(), c.reason) << c.name;
    EXPECT_EQ(ws.ReadSByte(), 42) << c.name;
    try {
      ws.ReadSByte();
      ADD_FAILURE() << c.name << ": read after the end succeeded";
    } catch (const NetError& e) {
      EXPECT_STREQ(e.what(), "WebSocket đã đóng") << c.name;
    }
    ws.Close();
  }
}

TEST_F(WsTransportTest, FrameOfExactlyTheCapIsAccepted) {
  test::Gate done;
  RawPeer peer(accepting([&](RawConn& c) {
    c.Send(ServerFrame(0x82, pattern(KHUNG_TOI_DA, 5)));
    // Without this wait the script would end and the connection close, and the IsOpen check could
    // fail.
    done.Wait();
  }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  const std::vector<uint8_t> got = ws.ReadBytes(static_cast<int>(KHUNG_TOI_DA));
  EXPECT_TRUE(got == pattern(KHUNG_TOI_DA, 5));
  EXPECT_TRUE(ws.IsOpen());
  done.Open();
}

TEST_F(WsTransportTest, CloseWakesAWaitingReadAndSendsACloseFrame) {
  std::promise<RawConn::Frame> closeFrame;
  // Nothing is written in this test, so the one frame the script reads is the close frame.
  RawPeer peer(accepting([&](RawConn& c) { closeFrame.set_value(c.ReadFrame()); }));
  WsTransport ws;
  ws.Connect("127.0.0.1", peer.port());
  // Asks for four bytes that never come, so the read can end only through Close.
  auto reader = std::async(std::launch::async, [&]() -> std::string {
    try {
      ws.ReadBytes(4);
    } catch (const NetError& e) {
      return e.what();
    }
    return "";
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ws.Close();
  // Woken by Close itself, not by the 200 ms safety net; the bound here only guards a hang.
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_EQ(reader.get(), "WebSocket đã đóng");
  EXPECT_FALSE(ws.IsOpen());
  EXPECT_EQ(ws.Available(), 0);
  const RawConn::Frame sent = closeFrame.get_future().get();
  EXPECT_EQ(sent.opcode, WsOpcode::Close);
  EXPECT_TRUE(sent.payload.empty());
}

TEST_F(WsTransportTest, SilentServerEndsTheConnectAtTheTimeLimit) {
  // Replaces the fixture's 3000 ms. The peer stays connected for up to 3000 ms, so the client's
  // 200 ms limit runs out first.
  NetConfig::SetTcpHanChoKetNoiMs(200);
  EXPECT_EQ(ConnectFailure([](RawConn& c) {
              c.ReadRequest();
              c.WaitClientEof(3000);
            }),
            "hết thời gian chờ mạng");
}

TEST_F(WsTransportTest, CloseFromAnotherThreadEndsAConnectInProgress) {
  test::Gate requestRead;
  RawPeer peer([&](RawConn& c) {
    c.ReadRequest();
    // Opened once the request has arrived, so Close hits Connect while it waits for the answer and
    // not while it is still opening the socket.
    requestRead.Open();
    c.WaitClientEof(3000);
  });
  WsTransport ws;
  auto connecting = std::async(std::launch::async, [&]() -> std::string {
    try {
      ws.Connect("127.0.0.1", peer.port());
    } catch (const NetError& e) {
      return e.what();
    }
    return "";
  });
  ASSERT_TRUE(requestRead.Wait());  // Connect now waits for the answer
  ws.Close();
  ASSERT_EQ(connecting.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  // The same message as for a read cut off by Close, and not the timeout text, which shows that
  // Close ended the wait.
  EXPECT_EQ(connecting.get(), "WebSocket đã đóng");
  EXPECT_FALSE(ws.IsOpen());
}

TEST_F(WsTransportTest, CloseBeforeConnectAndTwiceIsHarmless) {
  WsTransport ws;
  ws.Close();
  ws.Close();
  EXPECT_FALSE(ws.IsOpen());
  // Zero bytes need no connection and give an empty result, whereas a single byte throws at once
  // instead of waiting.
  EXPECT_EQ(ws.ReadBytes(0), std::vector<uint8_t>{});
  EXPECT_THROW(ws.ReadSByte(), NetError);
}

}  // namespace
}  // namespace kvo

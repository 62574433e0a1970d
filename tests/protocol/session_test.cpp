// The main game session against a loopback server and against scripted transports.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <thread>

#include "net/NetConfig.h"
#include "platform/base/mSystem.h"
#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"
#include "protocol/support/LoopbackPeer.h"
#include "protocol/support/ScriptedTransport.h"
#include "protocol/support/SessionTestKit.h"

namespace kvo {
namespace {

using test::eventually;
using test::LoopbackPeer;
using test::RecordingHandler;
using Event = RecordingHandler::Event;
using Bytes = std::vector<int8_t>;

// The writer adds no length or padding for single bytes, so the payload a peer receives can be
// compared with the given one directly.
Message request(int cmd, const Bytes& payload) {
  Message m(cmd);
  for (int8_t b : payload) m.writer().writeByte(b);
  return m;
}

// The xor is computed as int, and a braced list of int8_t would refuse the narrowing without this
// cast.
int8_t x(int a, int8_t b) { return static_cast<int8_t>(a ^ b); }

// Linux lists one directory entry per thread here; names starting with a dot are the directory
// links and are skipped. Returns 0 if the directory cannot be opened.
int threadCount() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* e = readdir(dir)) n += e->d_name[0] != '.';
    closedir(dir);
  }
  return n;
}

// The session is declared last and so destroyed first, while the stop flag, the tick counter and
// the handler it points to still exist.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetConfig::DatLaiMacDinh();
    session.setHandler(&handler);
  }
  // Tests install clocks that capture their own local variables, so the clock must not stay behind
  // for the next test.
  void TearDown() override { mSystem::setClock({}); }

  // Session time stands still at 1000 until a test moves tickNow, which makes limits exact to the
  // millisecond. It is separate from the mSystem clock that times pings and connect attempts.
  SessionHost ticking() {
    SessionHost h;
    h.tickCount = [this] { return tickNow.load(); };
    return h;
  }
  // Swaps the transport factory, so no socket is opened. The network has to outlive the session,
  // hence it is declared first in each test.
  SessionHost scripted(test::ScriptedNetwork& network) {
    SessionHost h = ticking();
    h.taoDuongTruyen = network.factory();
    return h;
  }

  void pump() { session.update(); }
  // Runs a frame pass between checks. Tests that count passes, or want messages to pile up, call
  // eventually() without the pump instead.
  bool until(const std::function<bool()>& cond) { return eventually(cond, [this] { pump(); }); }

  std::atomic<bool> stop{false};
  std::atomic<int64_t> tickNow{1000};
  RecordingHandler handler;
  // The host is built by a lambda called on the spot; it may use stop and tickNow because they are
  // declared, and so constructed, earlier.
  Session_ME session{[this] {
    SessionHost h = ticking();
    h.isStopReadMessage = &stop;
    return h;
  }()};
};

TEST_F(SessionTest, QueuedMessagesFollowTheKeyScrambledWithTheChainedKey) {
  LoopbackPeer::Options options;
  options.key = {0x11, 0x22, 0x44};
  options.autoPong = false;
  LoopbackPeer peer(options);
  // Queued right after connect, as the login does: held until the key arrives, then sent
  // in order.
  session.connect("127.0.0.1", peer.port());
  session.sendMessage(request(5, {0x01, 0x02}));
  session.sendMessage(request(-39, {}));
  ASSERT_TRUE(until([&] { return handler.has(Event::ConnectOK, true); }));
  ASSERT_TRUE(peer.waitKeyed());
  auto first = peer.receive();
  auto second = peer.receive();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->command, 5);
  EXPECT_EQ(first->payload, Bytes({1, 2}));
  EXPECT_EQ(second->command, -39);
  EXPECT_TRUE(second->payload.empty());

  const Bytes k = chainKey(options.key);
  ASSERT_EQ(k, Bytes({0x11, 0x11 ^ 0x22, 0x11 ^ 0x22 ^ 0x44}));
  const Bytes raw = peer.rawReceived();
  // The key request goes out unscrambled. The first message then uses five key bytes, 0 1 2 0 1,
  // so the second starts at key byte 2 and wraps to 0 and 1.
  const Bytes expected = {-27, 0, 0,
                          // command ^ k0, length ^ k1, k2, payload from k0 again
                          x(5, k[0]), x(0, k[1]), x(2, k[2]), x(0x01, k[0]), x(0x02, k[1]),
                          // the empty payload: three bytes, the cursor running on
                          x(-39, k[2]), x(0, k[0]), x(0, k[1])};
  // More bytes may follow, because the keyed session also sends a ping.
  ASSERT_GE(raw.size(), expected.size());
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_TRUE(session.isConnected());
  EXPECT_TRUE(session.getKeyComplete());
}

// Every message keeps its buffer while queued: nothing may pile up where no connection will
// carry it, nor behind a key that never comes.
TEST_F(SessionTest, RequestsAreDroppedWhileIdleAndCappedUntilTheKeyArrives) {
  test::LogCapture log;
  mSystem::resetLogLoiNong();
  for (int i = 0; i < 10; ++i) session.sendMessage(request(5, {1}));
  EXPECT_EQ(session.pendingSend(), 0u);
  // count() rises for dropped messages too, so it cannot serve as a measure of what was sent.
  EXPECT_EQ(session.count(), 10);

  LoopbackPeer::Options options;
  // The peer accepts but never answers the key request, so the session can send nothing and the
  // queue can only grow.
  options.answerKey = false;
  LoopbackPeer peer(options);
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(peer.waitAccepted(1));
  // Fifty beyond the cap: the surplus is dropped and logged, and sendMessage neither blocks nor
  // throws.
  for (size_t i = 0; i < GameSession::MAX_GUI_CHO_KHOA + 50; ++i) session.sendMessage(request(5, {1}));
  EXPECT_EQ(session.pendingSend(), GameSession::MAX_GUI_CHO_KHOA);
  EXPECT_TRUE(log.contains("send queue full"));
}

TEST_F(SessionTest, ReceivedMessagesOfBothFormsAreDispatchedOnTheFramePass) {
  LoopbackPeer peer;
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(peer.waitKeyed());
  // Over 65535 bytes, so this one needs the three-byte length.
  const Bytes image(70000, 3);
  peer.send(-28, {6, 1});
  peer.send(66, image);  // long form
  peer.send(12, {});
  ASSERT_TRUE(until([&] { return handler.messageCount() == 3; }));
  const auto got = handler.messages();
  EXPECT_EQ(got[0].command, -28);
  EXPECT_EQ(got[0].payload, Bytes({6, 1}));
  EXPECT_EQ(got[1].command, 66);
  EXPECT_EQ(got[1].payload, image);
  EXPECT_EQ(got[2].command, 12);
  // Every message counts its payload + 5, the key message included.
  const size_t keyPayload = encodeKeyMessage({LoopbackPeer::Options{}.key, "", 0, false, true}).size();
  // The key message is counted first, then 2 + 5 = 7, 70000 + 5 and 0 + 5. The 5 is the same for
  // both forms, although the long header is a byte longer.
  EXPECT_EQ(session.recvByteCount.load(), static_cast<int>(keyPayload + 5 + 7 + 70005 + 5));
}

TEST_F(SessionTest, BurstOfAThousandIsDispatchedFourHundredPerPass) {
  LoopbackPeer peer;
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(peer.waitKeyed());
  // The key is taken before the burst starts, so that the queue afterwards holds burst messages
  // only.
  ASSERT_TRUE(until([&] { return session.getKeyComplete(); }));
  std::vector<Frame> burst;
  for (int i = 0; i < 1000; ++i) burst.push_back({44, {static_cast<int8_t>(i)}});
  peer.sendBurst(burst);
  // Waits without pumping: any pass made here would already dispatch part of the burst.
  ASSERT_TRUE(eventually([&] { return session.pendingReceive() == 1000; }));
  std::vector<size_t> perPass;
  for (int pass = 0; pass < 3; ++pass) {
    const size_t before = handler.messageCount();
    // One pass takes at most 400 messages, so 1000 need three: 400, 400 and the remaining 200.
    session.update();
    perPass.push_back(handler.messageCount() - before);
  }
  EXPECT_EQ(perPass, (std::vector<size_t>{400, 400, 200}));
}

// A server that sends faster than the frame loop dispatches: the reader stops at the queue's
// bound and leaves the rest in the socket; nothing is lost or reordered.
TEST_F(SessionTest, ReceiveQueueStopsAtItsBoundAndDeliversEverythingInOrder) {
  LoopbackPeer peer;
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(until([&] { return session.getKeyComplete(); }));
  // Three times the bound, so the reader has to stop and resume more than once.
  constexpr int total = 3 * static_cast<int>(GameSession::MAX_NHAN);
  std::vector<Frame> burst;
  // The index travels in the payload as two bytes, high byte first, so a lost or swapped message
  // shows at its exact place.
  for (int i = 0; i < total; ++i) burst.push_back({44, {static_cast<int8_t>(i >> 8), static_cast<int8_t>(i)}});
  peer.sendBurst(burst);
  // Nothing is dispatched while waiting, so the queue fills up to the bound and stays there.
  ASSERT_TRUE(eventually([&] { return session.pendingReceive() == GameSession::MAX_NHAN; }));
  for (int look = 0; look < 50; ++look) {  // sampled while the rest waits in the socket
    ASSERT_LE(session.pendingReceive(), GameSession::MAX_NHAN);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Each pass now frees room in the queue, and the reader goes on with what the socket held back.
  ASSERT_TRUE(until([&] { return handler.messageCount() == static_cast<size_t>(total); }));
  const auto got = handler.messages();
  for (int i = 0; i < total; ++i) {
    ASSERT_EQ(got[static_cast<size_t>(i)].payload, Bytes({static_cast<int8_t>(i >> 8), static_cast<int8_t>(i)}))
        << i;
  }
  EXPECT_TRUE(session.isConnected());
}

TEST_F(SessionTest, DispatchHoldIsReleasedOnTheHundredAndFirstPass) {
  LoopbackPeer peer;
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(peer.waitKeyed());
  ASSERT_TRUE(until([&] { return session.getKeyComplete(); }));
  // The session sees this flag through its host pointer and holds back dispatch while it is set.
  stop = true;
  peer.send(44, {1});
  // No pass is made while waiting, so the hundred held passes are exactly those of the loop below.
  ASSERT_TRUE(eventually([&] { return session.pendingReceive() == 1; }));
  for (int pass = 1; pass <= 100; ++pass) {
    session.update();
    ASSERT_EQ(handler.messageCount(), 0u) << "pass " << pass;
  }
  // Pass 101 clears the flag by itself and dispatches in the same pass, so a hold that nobody
  // lifts cannot block messages for ever.
  session.update();
  EXPECT_EQ(handler.messageCount(), 1u);
  EXPECT_FALSE(stop.load());
}

TEST_F(SessionTest, EarlyEndIsAConnectionFailureLaterEndADisconnect) {
  struct Case {
    int64_t lastedMs;
    Event expected;
  };
  // The border lies between the two cases: 500 ms still counts as a failed connection, 501 ms as a
  // lost one.
  for (const Case c : {Case{500, Event::ConnectionFail}, Case{501, Event::Disconnected}}) {
    RecordingHandler h;
    Session_ME s{ticking()};
    s.setHandler(&h);
    LoopbackPeer peer;
    s.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitKeyed());
    // No update() runs in this test: both the connect and the end are reported without a frame
    // pass.
    ASSERT_TRUE(eventually([&] { return h.has(Event::ConnectOK, true); }));
    // The tick clock moves before the peer closes, so the session measures exactly this duration
    // when it sees the end.
    tickNow += c.lastedMs;
    peer.closeClient();
    ASSERT_TRUE(eventually([&] { return h.events().size() == 2; })) << c.lastedMs;
    EXPECT_EQ(h.events()[1].event, c.expected) << c.lastedMs;
    EXPECT_TRUE(h.events()[1].isMain);
    EXPECT_FALSE(s.connected.load());
  }
}

TEST_F(SessionTest, RefusedConnectionIsLoggedAndReportedAsFailure) {
  test::LogCapture log;
  // The peer is created only to obtain a port and is destroyed at once, so nothing listens there
  // when the session connects.
  int port;
  { LoopbackPeer gone; port = gone.port(); }
  session.connect("127.0.0.1", port);
  ASSERT_TRUE(until([&] { return handler.has(Event::ConnectionFail, true); }));
  EXPECT_TRUE(log.contains("Không nối được 127.0.0.1:" + std::to_string(port) + " (TCP): "));
  EXPECT_FALSE(session.connected.load());
  EXPECT_FALSE(session.connecting.load());
}

TEST_F(SessionTest, GarbageAfterTheKeyEndsTheConnectionAndLeavesNoThread) {
  // Taken before connect(), so both the session's and the peer's threads would show up as a
  // difference.
  const int threadsBefore = threadCount();
  {
    LoopbackPeer peer;
    session.connect("127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitKeyed());
    ASSERT_TRUE(until([&] { return session.getKeyComplete(); }));
    Bytes garbage;
    // A fixed pattern keeps the run repeatable. As 131 is odd, the low byte takes all 256 values
    // before it repeats: 7, 138, 13 and so on.
    for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<int8_t>(i * 131 + 7));
    peer.sendRaw(garbage);
    peer.closeClient();
    // Which of the two events comes depends on how long the connection lasted; here it only
    // matters that it ended.
    ASSERT_TRUE(until([&] {
      return handler.has(Event::Disconnected, true) || handler.has(Event::ConnectionFail, true);
    }));
    EXPECT_FALSE(session.isConnected());
  }
  // The peer is gone by now, its scope having closed. Session threads may need a moment to finish,
  // so the count is polled.
  EXPECT_TRUE(until([&] { return threadCount() == threadsBefore; }))
      << threadCount() << " threads, " << threadsBefore << " before";
}

TEST_F(SessionTest, PingEveryThreeSecondsGivesUpAfterSixAndPongMeasures) {
  std::atomic<int64_t> now{100000};
  // Pings run on this clock, so seconds pass only when the test adds them.
  mSystem::setClock([&] { return now.load(); });
  LoopbackPeer::Options options;
  options.autoPong = false;
  LoopbackPeer peer(options);
  session.connect("127.0.0.1", peer.port());
  // The first ping follows the key without any wait; with no pong yet there is no measurement,
  // shown as -1.
  ASSERT_TRUE(until([&] { return peer.pings() == 1; }));
  EXPECT_EQ(session.pingMs(), -1);

  now += 6001;  // no answer for more than 6 s
  // This pass only gives up the old ping; the new one goes out on the pass after it.
  session.update();
  EXPECT_EQ(session.pingMs(), -1);
  session.update();  // due long ago: pings at once
  ASSERT_TRUE(eventually([&] { return peer.pings() == 2; }));

  // The second ping was sent at the current time, so the pong 37 ms later measures 37.
  now += 37;
  session.nhanPong();
  EXPECT_EQ(session.pingMs(), 37);
  session.update();  // answered, next one due in 3 s
  // 2900 ms is still short of the three seconds; the next 100 complete them.
  now += 2900;
  session.update();
  now += 100;
  session.update();
  ASSERT_TRUE(eventually([&] { return peer.pings() == 3; }));
  // While the third ping is unanswered the last measured value stays in place.
  EXPECT_EQ(session.pingMs(), 37);
}

TEST_F(SessionTest, KeyMessageWithTheFlagOpensExactlyOneSecondSession) {
  LoopbackPeer second;
  LoopbackPeer::Options options;
  options.IP2 = "127.0.0.1";
  options.PORT2 = second.port();
  options.isConnect2 = true;
  LoopbackPeer peer(options);

  RecordingHandler handler2;
  Session_ME2 session2;
  session2.setHandler(&handler2);
  KeyMessage stored;
  int connect2Calls = 0;
  SessionHost host;
  // The session hands over the address first and asks for the connection afterwards; connect2
  // relies on that order when it reads stored.
  host.storeSecondServer = [&](const KeyMessage& m) { stored = m; };
  host.connect2 = [&] {
    ++connect2Calls;
    // This check is what keeps the second session single: the main session calls connect2 for each
    // key message carrying the flag.
    if (!session2.isConnected()) session2.connect(stored.IP2, stored.PORT2);
  };
  // Declared after everything its host lambdas refer to, so it is destroyed before them.
  Session_ME main{host};
  main.setHandler(&handler);
  main.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(eventually([&] { return second.keyed(); }, [&] { main.update(); }));
  ASSERT_TRUE(eventually([&] { return handler2.has(Event::ConnectOK, false); }));
  EXPECT_EQ(connect2Calls, 1);
  EXPECT_EQ(stored.IP2, "127.0.0.1");
  EXPECT_EQ(stored.PORT2, second.port());

  // A repeated key message while the second session is up opens nothing more.
  peer.send(cmd::GET_KEY, encodeKeyMessage({options.key, "127.0.0.1", second.port(), true, true}));
  // A marker: messages are handled in order, so once this one is dispatched the repeated key
  // message has been dealt with.
  peer.send(44, {1});
  ASSERT_TRUE(eventually([&] { return handler.messageCount() == 1; }, [&] { main.update(); }));
  // Asked twice, yet the second server accepted only once, because of the check in connect2.
  EXPECT_EQ(connect2Calls, 2);
  EXPECT_EQ(second.accepted(), 1);
  EXPECT_TRUE(main.isConnected());  // the key in use did not change
}

TEST_F(SessionTest, SecondSessionFailureReportsFalseAndLeavesTheMainAlone) {
  LoopbackPeer peer;
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(until([&] { return handler.has(Event::ConnectOK, true); }));
  int closedPort;
  { LoopbackPeer gone; closedPort = gone.port(); }
  Session_ME2 session2;
  // Both sessions share one handler, so only the boolean reported with each event tells them
  // apart: true for the main, false for the second.
  session2.setHandler(&handler);
  session2.connect("127.0.0.1", closedPort);
  ASSERT_TRUE(until([&] { return handler.has(Event::ConnectionFail, false); }));
  EXPECT_FALSE(handler.has(Event::ConnectionFail, true));
  EXPECT_TRUE(session.isConnected());
  // A real exchange proves more than the flag: the main session's key and sending still work.
  session.sendMessage(request(44, {9}));
  auto got = peer.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->payload, Bytes({9}));
}

TEST_F(SessionTest, PayloadTooLongForItsFrameIsDroppedAndSendingGoesOn) {
  test::LogCapture log;
  mSystem::resetLogLoiNong();
  LoopbackPeer peer;
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(peer.waitKeyed());
  Message huge(44);
  huge.writer().write(Bytes(65536, 1));  // one byte more than the length field holds
  session.sendMessage(std::move(huge));
  session.sendMessage(request(45, {2}));
  // The first message to arrive is already 45. It also decodes properly, so the dropped one used
  // up no key bytes.
  auto got = peer.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->command, 45);
  EXPECT_EQ(got->payload, Bytes({2}));
  EXPECT_TRUE(log.contains("error send message! "));
}

// ---- scripted transports ----------------------------------------------------------------

TEST_F(SessionTest, MessageFromAReaderStillRunningAfterCloseIsDropped) {
  // Reads that keep working after close() stand for a reader thread that has not yet noticed it.
  test::ScriptedNetwork network(true, [](test::ScriptedWire& w) { w.readsSurviveClose = true; });
  RecordingHandler h;
  Session_ME s{scripted(network)};
  s.setHandler(&h);
  s.connect("scripted", 1);
  auto wire = network.wire(0);
  ASSERT_TRUE(wire);
  test::ServerSide server;
  wire->feed(server.keyMessage());
  ASSERT_TRUE(eventually([&] { return s.getKeyComplete(); }));
  s.close();
  // Arrives after close(), so it belongs to a connection the session has already given up.
  wire->feed(server.frame(44, {1, 2, 3}));
  // The old reader consumes the frame (nothing else is left for it to do) and stops.
  ASSERT_TRUE(eventually([&] {
    // Consumption is awaited under the wire's lock; otherwise an empty queue could just mean that
    // the frame had not been read yet.
    std::lock_guard lock(wire->mutex);
    return wire->readPos == wire->in.size();
  }));
  for (int i = 0; i < 3; ++i) s.update();
  EXPECT_EQ(h.messageCount(), 0u);
  EXPECT_EQ(s.pendingReceive(), 0u);
  ASSERT_EQ(h.events().size(), 1u);  // only the connect
  EXPECT_EQ(h.events()[0].event, Event::ConnectOK);
  wire->feed({});
}

TEST_F(SessionTest, HangingAttemptIsAbandonedByTheNextConnectAfterTwentySeconds) {
  std::atomic<int64_t> now{50000};
  mSystem::setClock([&] { return now.load(); });
  // The connect call never returns by itself, which leaves the session in its connecting state.
  test::ScriptedNetwork network(true, [](test::ScriptedWire& w) { w.blockConnect = true; });
  RecordingHandler h;
  Session_ME s{scripted(network)};
  s.setHandler(&h);
  s.connect("scripted", 1);
  ASSERT_TRUE(network.wire(0));
  now += 10;
  s.connect("scripted", 1);  // still connecting: nothing
  // Time runs from the first attempt: 10 + HAN_NOI is beyond the limit, and the ignored call in
  // between does not count as a new one.
  now += Session_ME::HAN_NOI;
  s.connect("scripted", 1);  // 20010 ms: clean up and start again
  ASSERT_TRUE(network.wire(1));
  EXPECT_EQ(network.attempts(), 2u);
  EXPECT_TRUE(h.events().empty());  // the abandoned attempt reports nothing
}

TEST_F(SessionTest, ConnectActsAtMostOncePerFiftyMilliseconds) {
  std::atomic<int64_t> now{50000};
  mSystem::setClock([&] { return now.load(); });
  test::ScriptedNetwork network(true, [](test::ScriptedWire& w) { w.failConnect = true; });
  RecordingHandler h;
  Session_ME s{scripted(network)};
  s.setHandler(&h);
  s.connect("scripted", 1);
  ASSERT_TRUE(eventually([&] { return h.has(Event::ConnectionFail, true); }));
  now += 49;
  // 49 ms after the first attempt the call is ignored, although that attempt has already failed
  // and nothing is in progress.
  s.connect("scripted", 1);
  EXPECT_FALSE(s.connecting.load());
  // 49 + 1 = 50 ms, which is enough for a new attempt.
  now += 1;
  s.connect("scripted", 1);
  ASSERT_TRUE(network.wire(1));
}

TEST_F(SessionTest, FrameDrivenReaderWaitsForMissingBytesAndRollsBack) {
  // With false the scripted transport is read from update() rather than by a reader thread, so
  // each pass sees exactly the bytes fed before it.
  test::ScriptedNetwork network(false);
  RecordingHandler h;
  Session_ME s{scripted(network)};
  s.setHandler(&h);
  s.connect("scripted", 1);
  s.sendMessage(request(44, {7}));
  auto wire = network.wire(0);
  // Only the key request may go out; message 44 stays queued until the key is known.
  ASSERT_TRUE(eventually([&] { return wire->written() == Bytes({-27, 0, 0}); }));

  test::ServerSide server;
  const Bytes key = server.keyMessage();
  // Four bytes are the command, the two length bytes and the first payload byte.
  wire->feed(Bytes(key.begin(), key.begin() + 4));  // the key message cut short
  s.update();
  EXPECT_FALSE(s.getKeyComplete());
  wire->feed(Bytes(key.begin() + 4, key.end()));
  s.update();  // key read; the queued message goes out on the next pass
  ASSERT_TRUE(s.getKeyComplete());
  EXPECT_TRUE(h.has(Event::ConnectOK, true)) << "connected once the server answered";

  const Bytes a = server.frame(-28, {6, 1, 2});
  const Bytes b = server.frame(66, Bytes(300, 5));
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  // Ten bytes of the second frame are its four-byte long header and six of 300 payload bytes.
  wire->feed(Bytes(both.begin(), both.begin() + static_cast<long>(a.size()) + 10));
  // The first frame is delivered. The second is incomplete, so the read position and key cursor
  // must return to its start; otherwise the retry would unscramble it with the wrong key bytes.
  s.update();
  ASSERT_EQ(h.messageCount(), 1u);  // dispatched at once, on this pass
  wire->feed(Bytes(both.begin() + static_cast<long>(a.size()) + 10, both.end()));
  s.update();
  ASSERT_EQ(h.messageCount(), 2u);
  EXPECT_EQ(h.messages()[1].payload, Bytes(300, 5));

  // The queued message, then the ping that the keyed pass scheduled.
  Scrambler serverRead;
  // The chained key is 0x13, 0x13 ^ 0x37 = 0x24, 0x24 ^ 0x42 = 0x66.
  serverRead.setKey(chainKey(Bytes{0x13, 0x37, 0x42}));
  const Bytes written = wire->written();
  // Three bytes of key request, then two frames of a three-byte header and one payload byte each.
  ASSERT_EQ(written.size(), 3u + 4u + 4u);
  Bytes frames(written.begin() + 3, written.end());
  serverRead.readKey(frames);
  EXPECT_EQ(frames, Bytes({44, 0, 1, 7, -29, 0, 1, 9}));
  EXPECT_EQ(h.events().size(), 1u);
}

TEST_F(SessionTest, FrameDrivenReaderEndsTheConnectionOnAnUnusableKey) {
  test::ScriptedNetwork network(false);
  RecordingHandler h;
  Session_ME s{scripted(network)};
  s.setHandler(&h);
  s.connect("scripted", 1);
  auto wire = network.wire(0);
  ASSERT_TRUE(eventually([&] { return wire->written() == Bytes({-27, 0, 0}); }));
  // The frame itself is well formed: a payload of one byte, which announces a key of length 0.
  wire->feed({cmd::GET_KEY, 0, 1, 0});  // key of 0 bytes
  s.update();
  EXPECT_TRUE(h.has(Event::ConnectionFail, true));
  EXPECT_FALSE(h.has(Event::ConnectOK, true));
  EXPECT_FALSE(s.connected.load());
}

// A server that accepts and never sends its key is a failed attempt once the connect limit
// has passed; one that was answering and then leaves a ping unanswered that long is lost.
TEST_F(SessionTest, NoKeyWithinTheLimitFailsAndSilenceAfterTheKeyIsALostConnection) {
  // Two limits on the tick clock: 2 s for the key to arrive, 5 s of silence once a ping is waiting
  // for its answer.
  NetConfig::SetTcpHanChoKetNoiMs(2000);
  NetConfig::SetHanImLangMs(5000);
  test::LogCapture log;
  std::atomic<int64_t> now{100000};  // the game clock of the pings
  mSystem::setClock([&] { return now.load(); });
  {
    LoopbackPeer::Options options;
    options.answerKey = false;
    LoopbackPeer silent(options);
    session.connect("127.0.0.1", silent.port());
    // Connected, and the connect thread done: it stamps the time of the connection last.
    ASSERT_TRUE(until([&] { return session.isConnected() && !session.connecting; }));
    // Exactly 2000 ms is still allowed; the single millisecond added next goes over the limit.
    tickNow += 2000;
    pump();
    EXPECT_TRUE(session.isConnected()) << "at the limit, not beyond it";
    tickNow += 1;
    pump();
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(handler.has(Event::ConnectionFail, true));
    EXPECT_FALSE(handler.has(Event::ConnectOK, true));
    EXPECT_TRUE(log.contains("nhận kết nối nhưng không trả lời sau 2 s"));
  }
  LoopbackPeer peer;  // keys, then answers nothing (no pongs)
  // Connecting is retried on each poll, because a call made too soon is ignored; adding 50 ms each
  // time meets the minimum gap.
  ASSERT_TRUE(until([&] {
    now += 50;  // the least time between two attempts
    session.connect("127.0.0.1", peer.port());
    return handler.has(Event::ConnectOK, true);
  }));
  peer.send(44, {1});
  ASSERT_TRUE(until([&] { return handler.messageCount() == 1; }));
  tickNow += 60000;  // quiet, but nothing asked the server for an answer
  pump();
  ASSERT_TRUE(session.isConnected());
  now += 6001;  // the first ping, sent before that message, is given up...
  pump();
  ASSERT_TRUE(until([&] { return peer.pings() == 2; }));  // ...and the next goes out, unanswered
  // 60 s have passed since the last message, so the 5 s can only run from the unanswered ping:
  // 5000 is allowed, 5001 is not.
  tickNow += 5000;
  pump();
  EXPECT_TRUE(session.isConnected());
  tickNow += 1;
  pump();
  EXPECT_FALSE(session.isConnected());
  // The key had arrived and the connection lasted well over 500 ms, so this is a disconnect and
  // not a failed attempt.
  EXPECT_TRUE(handler.has(Event::Disconnected, true));
  EXPECT_TRUE(log.contains("im lặng quá 5 s: mất kết nối"));
}

}  // namespace
}  // namespace kvo

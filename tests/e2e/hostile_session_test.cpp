// A server that floods the client faster than it can play, and one that takes requests but
// never lets them through: the client's memory stays bounded and it plays on, or ends the
// connection and says so.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "e2e/support/HostileFixture.h"
#include "protocol/Service.h"
#include "protocol/Session_ME.h"
#include "protocol/support/LoopbackPeer.h"
#include "shell/Main.h"
#include "world/MapState.h"
#include "world/InfoMe.h"
#include "wire/myWriter.h"

namespace kvo::test {
namespace {

using namespace std::chrono_literals;

constexpr size_t MB = 1 << 20;

Frame infoLine(const std::string& text) {
  myWriter w;
  w.writeUTF(text);
  return {cmd::toClient::INFO, w.getData().value_or(ByteArray{})};
}

class HostileSession : public HostileFixture {};

// Millions of information lines, each a tiny frame: far more than 400 a frame can take.
TEST_F(HostileSession, FloodOfTinyFramesKeepsTheQueuesBoundedAndTheGameGoing) {
  enterThroughRelay();
  Main& m = v1();
  relay->startFlood([](size_t i) { return infoLine(i % 2 ? "a" : "b"); }, 3'000'000, 4s);
  size_t longestQueue = 0, mostLines = 0;
  const size_t growth = runWhileFlooding([&] {
    longestQueue = std::max(longestQueue, m.sessionME().pendingReceive());
    mostLines = std::max(mostLines, m.mapState().info1.lines.size());
  });
  const HostileRelay::Flood flood = relay->finishFlood();
  RecordProperty("frames", std::to_string(flood.frames));
  RecordProperty("residentGrowthKiB", std::to_string(growth / 1024));
  // The flood must outrun the queue several times over for the bound to mean anything; how far
  // beyond that it gets depends on how busy the machine is.
  EXPECT_GT(flood.frames, 4 * GameSession::MAX_NHAN);
  EXPECT_LE(longestQueue, GameSession::MAX_NHAN);
  EXPECT_LE(mostLines, InfoMe::MAX_LINES);
  expectBounded(growth, 48 * MB, std::to_string(flood.frames) + " frames");
  EXPECT_TRUE(keepsPlaying()) << "on " << screenOf(m);
}

// A server that accepts the connection and never sends the key: requests wait for it, but
// only a few; once the server is gone nothing is queued at all.
TEST_F(HostileSession, ServerThatNeverSendsTheKeyHoldsOnlyAFewRequests) {
  LoopbackPeer::Options options;
  options.answerKey = false;
  LoopbackPeer peer(options);
  ports.tcp = peer.port();
  startClient();
  Main& m = v1();
  answerTransport(m, "TCP");
  ASSERT_TRUE(runUntil([&] { return peer.accepted() == 1 && m.sessionME().connected; }));
  const size_t start = residentBytes();
  for (int i = 0; i < 200'000; ++i) {
    m.service().chat(std::string(200, 'x'));
    if (i % 1000 == 0) frames();
  }
  EXPECT_LE(m.sessionME().pendingSend(), GameSession::MAX_GUI_CHO_KHOA);
  expectBounded(growthSince(start), 32 * MB, "requests without a key");
  EXPECT_TRUE(logged("send queue full"));

  peer.closeClient();
  ASSERT_TRUE(runUntil([&] { return !m.sessionME().connected && !m.sessionME().connecting; }));
  EXPECT_TRUE(logged("Session: connection ended"));
}

// A server that stops reading after the key: the sender blocks on the full socket and the
// requests behind it stop at the queue's bound.
TEST_F(HostileSession, ServerThatStopsReadingCapsTheSendQueue) {
  enterThroughRelay();
  Main& m = v1();
  relay->holdUpstream(true);
  const size_t start = residentBytes();
  size_t longest = 0;
  // Longer than the server takes: it answers each with a short notice, not a broadcast.
  for (int i = 0; i < 60'000; ++i) {
    m.service().chat(std::string(1000, 'y'));
    longest = std::max(longest, m.sessionME().pendingSend());
    if (i % 1000 == 0) frames();
  }
  EXPECT_EQ(longest, GameSession::MAX_GUI);
  expectBounded(growthSince(start), 48 * MB, "requests to a server that reads nothing");
  m.sessionME().clearSendingMessage();
  relay->holdUpstream(false);
  EXPECT_TRUE(keepsPlaying(60000)) << "on " << screenOf(m);
}

}  // namespace
}  // namespace kvo::test

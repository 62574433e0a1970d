// The replay's sequencing without sockets: answers wait for the requests recorded before
// them, every request is compared after the recorder's secret replacement, and whatever
// differs is reported once with where it differs while the replay goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/replay/ReplayScript.h"
#include "wire/Commands.h"
#include "wire/Framing.h"
#include "wire/myWriter.h"
#include "wire/record/Redaction.h"

namespace kvo::replay {
namespace {

using record::Channel;
using record::Event;
using record::Record;

// The number is the tab and the flag picks its second connection; the report prints these two as
// "tab 1 main" and "tab 1 second".
constexpr Channel MAIN{1, false};
constexpr Channel SECOND{1, true};

// The offset stays at its default here; session() fills it in once the order of the records is
// known.
Record rec(Event event, uint32_t time, int8_t command = 0, ByteArray payload = {}, Channel channel = MAIN) {
  Record r;
  r.event = event;
  r.timeMs = time;
  r.command = command;
  r.payload = std::move(payload);
  r.channel = channel;
  return r;
}

// The key bytes are 5 and 9 in both forms. Only the second form carries an address and a port,
// which the script has to replace with its own.
ByteArray keyPayload(bool second = false) {
  return encodeKeyMessage(KeyMessage{{5, 9}, second ? "10.0.0.7" : "", second ? 7777 : 0, second, true});
}

// A connection: opened, key message, then the given records.
std::vector<Record> session(std::vector<Record> body, Channel channel = MAIN) {
  // These two records come first in every session, so the first record of a test's body is record
  // 3 in the report.
  std::vector<Record> all = {rec(Event::Opened, 0, cmd::GET_KEY, {0}, channel),
                             rec(Event::ToClient, 5, cmd::GET_KEY, keyPayload(), channel)};
  for (Record& r : body) all.push_back(std::move(r));
  // Offsets as a reader would set them: a stand-in, increasing.
  for (size_t i = 0; i < all.size(); ++i) all[i].offset = 100 + i * 10;
  return all;
}

// The clock is a plain member that moves only when a test changes it, so delays and timeouts are
// exact and no test sleeps.
class ReplayScriptTest : public ::testing::Test {
 protected:
  // Each call builds a new script with an empty report, so a test can replay several recordings in
  // turn. Fast mode drops the recorded delays; only a test about timing turns it off.
  void start(std::vector<Record> records, bool fast = true) {
    ReplayScript::Options options;
    options.fast = fast;
    options.secondPorts = {4321, 0};
    script = std::make_unique<ReplayScript>(std::move(records), options);
    // Gives the script its first time before a client connects.
    script->advance(now);
  }
  // Connects and sends the key request; returns what the peer sends then.
  std::vector<Action> connect(Channel c = MAIN) {
    EXPECT_TRUE(script->connected(c));
    // In fast mode the recorded key message is released by the advance that follows this request.
    script->received(c, cmd::GET_KEY, {}, now);
    return script->advance(now);
  }
  // Joins the answers that received() gives at once, such as a pong, with the recorded ones that
  // the request has released, in that order. A test that needs to tell the two apart must call the
  // script directly.
  std::vector<Action> send(int8_t command, ByteArray payload, Channel c = MAIN) {
    auto immediate = script->received(c, command, payload, now);
    auto later = script->advance(now);
    immediate.insert(immediate.end(), later.begin(), later.end());
    return immediate;
  }
  static std::vector<int> commands(const std::vector<Action>& actions) {
    std::vector<int> out;
    // A close has no command of its own, so it is shown as 1000, a value outside the int8_t range
    // that no real command can have.
    for (const Action& a : actions) out.push_back(a.kind == Action::Kind::Close ? 1000 : a.command);
    return out;
  }
  const ReplayReport& report() const { return script->report(); }

  std::unique_ptr<ReplayScript> script;
  // Game time and wall time are kept apart because the wait for a late request depends on both.
  Now now{1000, 1000};
};

TEST_F(ReplayScriptTest, AnswersWaitForTheRequestsRecordedBeforeThem) {
  start(session({rec(Event::ToServer, 10, 44, {1}), rec(Event::ToClient, 11, 45, {2}),
                 rec(Event::ToServer, 20, 46, {3}), rec(Event::ToClient, 21, 47, {4}), rec(Event::ToClient, 22, 48, {})}));
  EXPECT_TRUE(commands(script->advance(now)).empty()) << "nothing before the client connects";
  EXPECT_EQ(commands(connect()), std::vector<int>{cmd::GET_KEY});
  EXPECT_TRUE(commands(script->advance(now)).empty()) << "45 answers 44, which has not come";
  EXPECT_EQ(commands(send(44, {1})), std::vector<int>{45});
  // No request was recorded between 47 and 48, so one request releases both in the same step.
  EXPECT_EQ(commands(send(46, {3})), (std::vector<int>{47, 48}));
  EXPECT_TRUE(report().finished);
  // The matched requests are 44 and 46; the key request is not counted. The played messages are
  // the key message, 45, 47 and 48.
  EXPECT_EQ(report().matched, 2u);
  EXPECT_EQ(report().played, 4u);
  EXPECT_EQ(report().differenceCount(), 0u);
}

TEST_F(ReplayScriptTest, ADifferingRequestIsReportedAtItsFirstDifferentByteAndTheReplayGoesOn) {
  // The first request differs in a byte and the second in its length. Each is followed by an
  // answer, which shows that a differing request still releases what was recorded after it.
  start(session({rec(Event::ToServer, 10, -28, {13, 1, 2, 3}), rec(Event::ToClient, 11, 45, {}),
                 rec(Event::ToServer, 20, -7, {0, 1}), rec(Event::ToClient, 21, 47, {})}));
  connect();
  EXPECT_EQ(commands(send(-28, {13, 1, 2, 9})), std::vector<int>{45});
  EXPECT_EQ(commands(send(-7, {0, 1, 5})), std::vector<int>{47});
  ASSERT_EQ(report().differences.size(), 2u);
  // The report writes -28 together with its first payload byte, 13, while -7 below appears alone.
  // Offsets count from 0 and include that first byte, so the 9 sent in place of 3 is at offset 3.
  EXPECT_EQ(report().differences[0],
            "tab 1 main: -28/13 differs from record 3 (byte 120) at payload offset 3: recorded 0x03, sent 0x09");
  // The two recorded bytes are equal to the first two sent, so the difference lies where the
  // shorter payload ends, at offset 2, and the lengths are reported instead of byte values.
  EXPECT_EQ(report().differences[1],
            "tab 1 main: -7 differs from record 5 (byte 140) at payload offset 2: recorded 2 payload bytes, sent 3");
  EXPECT_EQ(report().differed, 2u);
  EXPECT_TRUE(report().finished);
}

TEST_F(ReplayScriptTest, ExtraAndSkippedRequestsAreToldApart) {
  start(session({rec(Event::ToServer, 10, 44, {1}), rec(Event::ToServer, 11, 46, {}), rec(Event::ToServer, 12, 50, {}),
                 rec(Event::ToClient, 13, 47, {})}));
  connect();
  // 99 matches no request still to come, so it is counted as extra and the script's place in the
  // recording does not move.
  send(99, {7});   // not in the recording: 44 is still awaited
  send(44, {1});
  // 50 is found further on in the recording, so the script moves up to it: 46 is counted as
  // missing and 50 still as matched. With 44 that makes the two matches below.
  send(50, {});    // 46 was skipped
  ASSERT_EQ(report().differences.size(), 2u);
  EXPECT_EQ(report().differences[0], "tab 1 main: 99 is not in the recording (record 3 (byte 120), 44, comes next)");
  EXPECT_EQ(report().differences[1], "tab 1 main: record 4 (byte 130), 46, was not sent");
  EXPECT_EQ(report().extra, 1u);
  EXPECT_EQ(report().missing, 1u);
  EXPECT_EQ(report().matched, 2u);
  EXPECT_TRUE(report().finished);
}

TEST_F(ReplayScriptTest, InRealTimeAnswersKeepTheirRecordedDelayAfterTheLastRequest) {
  // The recorded gap between 44 and 45 is 400 - 100 = 300 ms, and the close follows 45 by 50 ms.
  start(session({rec(Event::ToServer, 100, 44, {}), rec(Event::ToClient, 400, 45, {}),
                 rec(Event::ClosedByServer, 450)}), false);
  EXPECT_TRUE(commands(connect()).empty()) << "the key message came 5 ms after the connection";
  now.gameMs += 5;
  EXPECT_EQ(commands(script->advance(now)), std::vector<int>{cmd::GET_KEY});
  now.gameMs += 3000;  // the client took its time
  EXPECT_TRUE(commands(send(44, {})).empty());
  // The 300 ms run from the moment the client sent 44, not from the connection, so the 3000 ms it
  // took before that do not make 45 due early. At 299 ms it must still be held back.
  now.gameMs += 299;
  EXPECT_TRUE(commands(script->advance(now)).empty());
  now.gameMs += 1;
  EXPECT_EQ(commands(script->advance(now)), std::vector<int>{45});
  now.gameMs += 50;
  EXPECT_EQ(commands(script->advance(now)), std::vector<int>{1000});
}

TEST_F(ReplayScriptTest, ALateRequestIsWaitedForInGameAndRealTimeThenSkipped) {
  // The client never sends 44, and 45 is held behind it until the script gives up waiting.
  start(session({rec(Event::ToServer, 1000, 44, {}), rec(Event::ToClient, 1000, 45, {})}));
  connect();
  now.gameMs += 1000 + 5000;  // its recorded time after the connection, plus the whole grace
  EXPECT_TRUE(commands(script->advance(now)).empty());
  // The game-time limit has to be passed, not just reached: 6000 ms after the connection is still
  // within it and 6001 is not.
  now.gameMs += 1;
  EXPECT_TRUE(commands(script->advance(now)).empty()) << "a fast game clock alone is not enough";
  // Wall time has stood still until now. The request is given up once 2000 ms of it have gone by
  // as well, so 1999 must release nothing.
  now.wallMs += 1999;
  EXPECT_TRUE(commands(script->advance(now)).empty());
  now.wallMs += 1;
  EXPECT_EQ(commands(script->advance(now)), std::vector<int>{45});
  ASSERT_EQ(report().differences.size(), 1u);
  EXPECT_EQ(report().differences[0], "tab 1 main: record 3 (byte 120), 44, was not sent");
}

TEST_F(ReplayScriptTest, PingsAreAnsweredAtOnceAndComparedWithNothing) {
  // The payload of 9 is what makes -29 a ping here: the login request in the next test uses the
  // same command with a first byte of 0 and is compared as usual.
  start(session({rec(Event::ToServer, 10, -29, {9}), rec(Event::ToClient, 11, -29, {9}), rec(Event::ToServer, 12, 44, {}),
                 rec(Event::ToClient, 13, 45, {})}));
  connect();
  const auto pong = send(-29, {9});
  ASSERT_EQ(pong.size(), 1u);
  EXPECT_EQ(pong[0].payload, ByteArray{9});
  // A second ping, though only one was recorded, must not be counted as extra.
  send(-29, {9});
  EXPECT_EQ(commands(send(44, {})), std::vector<int>{45}) << "the recorded pong is not played";
  // Only 44 is matched; neither the recorded ping nor the two sent ones count.
  EXPECT_EQ(report().matched, 1u);
  EXPECT_EQ(report().differenceCount(), 0u);
}

TEST_F(ReplayScriptTest, RequestsAreComparedWithTheirSecretsReplaced) {
  myWriter login;
  login.writeByte(0);
  login.writeUTF("an");
  login.writeUTF("mat khau that");
  login.writeUTF("0.1.0");
  login.writeByte(0);
  const ByteArray sent = *login.getData();
  // The recording holds the payload with its secrets replaced, while the client sends the plain
  // one. They match only if the script makes the same replacement in what it receives before it
  // compares.
  start(session({rec(Event::ToServer, 10, -29, record::redactSecrets(Direction::ToServer, -29, sent).payload),
                 rec(Event::ToClient, 11, 1, {1})}));
  connect();
  EXPECT_EQ(commands(send(-29, sent)), std::vector<int>{1});
  EXPECT_EQ(report().matched, 1u);
}

TEST_F(ReplayScriptTest, TheKeyMessageNamesThisPeerAsTheSecondServer) {
  std::vector<Record> records = session({});
  // Record 1 is the key message. Its recorded second address and port must not reach the client,
  // which would otherwise leave the replay and connect elsewhere.
  records[1].payload = keyPayload(true);
  start(records);
  const auto actions = connect();
  ASSERT_EQ(actions.size(), 1u);
  const KeyMessage key = parseKeyMessage(actions[0].payload);
  EXPECT_EQ(key.IP2, "127.0.0.1");
  // The first port given in start(). The key bytes checked below must pass through unchanged,
  // because only the address and port are rewritten.
  EXPECT_EQ(key.PORT2, 4321);
  EXPECT_TRUE(key.isConnect2);
  EXPECT_EQ(key.key, (std::vector<int8_t>{5, 9}));
}

TEST_F(ReplayScriptTest, ConnectionsFollowTheRecordingAndOthersAreRefused) {
  // Two recorded connections on the same channel, one after the other. The client's first
  // connection plays the first and its next one the second.
  std::vector<Record> records = session({rec(Event::ToServer, 10, 44, {}), rec(Event::ClosedByClient, 20)});
  const std::vector<Record> second = session({rec(Event::ToServer, 30, 46, {}), rec(Event::ToClient, 31, 47, {})});
  records.insert(records.end(), second.begin(), second.end());
  start(records);
  connect();
  send(44, {});
  // The recording has the client closing here too, so this disconnect is no difference and the
  // next connection is accepted.
  script->disconnected(MAIN);
  EXPECT_EQ(commands(connect()), std::vector<int>{cmd::GET_KEY}) << "the second recorded connection";
  EXPECT_EQ(commands(send(46, {})), std::vector<int>{47});
  script->disconnected(MAIN);
  // Both recorded connections are used up, so a third one on the main channel is refused, and so
  // is the first on the second channel. Each refusal adds one to the count of unexpected
  // connections.
  EXPECT_FALSE(script->connected(MAIN));
  EXPECT_FALSE(script->connected(SECOND)) << "the recording has no second session";
  EXPECT_EQ(report().unexpectedConnections, 2u);
  EXPECT_EQ(report().differences.back(), "tab 1 second: connection 1 is not in the recording");
}

TEST_F(ReplayScriptTest, TheEndOfTheRunCountsWhatWasNotSentAndWhatCameAfterTheRecording) {
  start(session({rec(Event::ToServer, 10, 44, {}), rec(Event::ToServer, 20, 46, {})}));
  connect();
  send(44, {});
  // 46 is still awaited, and no later request has shown it to be skipped. Only finish() can count
  // it as missing, and the message says so with "before the run ended".
  script->finish();
  EXPECT_EQ(report().missing, 1u);
  EXPECT_EQ(report().differences.back(), "tab 1 main: record 4 (byte 130), 46, was not sent before the run ended");

  start(session({rec(Event::ToServer, 10, 44, {})}));
  connect();
  send(44, {});
  // Every recorded request has been matched by now, so there is nothing to compare this one with.
  // It is counted as beyond the recording, not as extra, and does not make a difference.
  send(-7, {1, 2});
  EXPECT_EQ(report().beyond, 1u);
  EXPECT_EQ(report().differenceCount(), 0u);
}

}  // namespace
}  // namespace kvo::replay

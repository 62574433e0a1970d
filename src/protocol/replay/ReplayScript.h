#pragma once
// What a replay peer does, as pure code: it walks a recording in its order and answers for
// the server. Each variant (tab) has its own cursor. A server message is played once every
// event of the client recorded before it has happened in the replay (a connection, a
// request), so answers never overtake the requests that caused them; in real time it also
// waits for the recorded delay after the last such event, with fast on it goes at once.
//
// Every request the client sends is compared with the next recorded one of its connection,
// after the same secret replacement the recorder applies; a difference is reported with
// the first differing payload offset and the replay goes on. A recorded request that does
// not come within the grace after its recorded time is reported as not sent and skipped.
// Pings are answered at once and compared with nothing: their timing is the client's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "wire/record/Recording.h"

namespace kvo::replay {

struct Now {
  int64_t gameMs = 0;  // the client's game clock
  int64_t wallMs = 0;  // a steady clock
};

struct Action {
  enum class Kind { Send, Close } kind = Kind::Send;
  record::Channel channel;
  int8_t command = 0;
  ByteArray payload;
};

struct ReplayReport {
  size_t records = 0;                 // in the recording
  size_t played = 0;                  // server messages sent
  size_t matched = 0;                 // requests equal to the recorded ones
  size_t differed = 0;                // requests that differ from the recorded ones
  size_t missing = 0;                 // recorded requests the client did not send
  size_t extra = 0;                   // requests the recording does not have
  size_t unexpectedConnections = 0;   // connections the recording does not have
  size_t beyond = 0;                  // requests after the recording ended (not compared)
  bool finished = false;              // every record was played or passed
  std::vector<std::string> differences;  // the first MAX_LISTED, in order

  static constexpr size_t MAX_LISTED = 50;
  size_t differenceCount() const { return differed + missing + extra + unexpectedConnections; }
};

class ReplayScript {
 public:
  struct Options {
    bool fast = false;           // play server messages as soon as their turn comes
    int64_t graceMs = 5000;      // game time a late request is waited for
    int64_t wallGraceMs = 2000;  // and at least this much real time beyond that
    // Ports the key messages name as the second server, per tab (0: leave as recorded).
    std::array<int, 2> secondPorts{0, 0};
    std::string secondHost = "127.0.0.1";
    // Each difference as it is found.
    std::function<void(const std::string&)> onDifference;
  };

  ReplayScript(std::vector<record::Record> records, Options options);

  // The client connected on a channel; false when the recording has no such connection
  // (it is reported; close it).
  bool connected(record::Channel channel);
  void disconnected(record::Channel channel);
  // A frame the client sent on its current connection of that channel; returns what must
  // be sent at once (the answer to a ping).
  std::vector<Action> received(record::Channel channel, int8_t command, std::span<const int8_t> payload, Now now);
  // Moves every cursor as far as it may go now; returns the messages to send and the
  // connections to close, in order.
  std::vector<Action> advance(Now now);
  // The run ended: recorded requests still outstanding count as not sent.
  void finish();

  const ReplayReport& report() const { return report_; }

 private:
  struct Connection {
    std::vector<size_t> requests;  // record indices of its compared requests, in order
    size_t next = 0;               // first request not yet consumed
    bool abandoned = false;        // the client never made it; it is not waited for
  };
  struct ChannelState {
    std::vector<Connection> connections;  // by ordinal - 1
    int accepted = 0;                     // connections the client made so far
    int live = 0;                         // ordinal of the open one; 0: none
    bool keyRequested = false;            // the open one sent its key request
  };
  struct TabState {
    std::vector<size_t> order;  // the tab's record indices
    size_t cursor = 0;
    int64_t baseGame = 0;       // when the last client event passed, in the replay
    uint32_t baseRecorded = 0;  // and in the recording
    int64_t overdueSince = -1;           // wall time the awaited request became overdue
  };

  ChannelState& channel(record::Channel c) { return channels_[c.code()]; }
  // Passes one record under a tab's cursor, acting on it; false when it has to wait.
  bool step(TabState& tab, Now now, std::vector<Action>& out);
  // The connection was made and closed, or given up on.
  bool connectionGone(const ChannelState& ch, int ordinal) const;
  // The client event r, awaited now, is later than the grace allows.
  bool overdue(TabState& tab, const record::Record& r, Now now);
  void passClientEvent(TabState& tab, const record::Record& r, Now at);
  void consume(size_t index, Now now);
  void notSent(size_t index, Now now, const std::string& when);
  void compare(record::Channel c, ChannelState& ch, Connection& conn, int8_t command, const ByteArray& sent,
               Now now);
  void reportDifference(std::string text);
  std::string recordRef(size_t index) const;
  // The key message names this peer as the second server.
  ByteArray playedPayload(const record::Record& r) const;

  std::vector<record::Record> records_;
  Options options_;
  std::vector<int> ordinal_;          // per record: its connection on its channel
  std::vector<uint8_t> consumed_;     // per compared request
  std::vector<Now> consumedAt_;
  std::array<ChannelState, 4> channels_;
  std::array<TabState, 2> tabs_;
  bool started_ = false;
  ReplayReport report_;
};

// -29 with the single byte 9, either way.
bool isPing(int8_t command, std::span<const int8_t> payload);

}  // namespace kvo::replay

/*
 * Decides what the server does in a replay, with no socket, thread or clock of its own: callers
 * pass the time in and must not call it from two threads at once. The constructor indexes the
 * recording by connection and by tab. From then on received() matches requests and marks their
 * records as consumed, while advance() moves each tab's cursor and reads those marks to know what
 * it may pass. finish() settles what is left, once no more calls to the other two will come.
 */
#include "protocol/replay/ReplayScript.h"

#include <algorithm>
#include <cstdio>

#include "wire/Commands.h"
#include "wire/Framing.h"
#include "wire/record/CommandLabel.h"
#include "wire/record/Redaction.h"

namespace kvo::replay {
namespace {

using record::Event;
using record::Record;

// How far past a differing request the replay looks for the one the client really sent.
constexpr size_t LOOKAHEAD = 8;

// The cast keeps a negative byte at two digits: -29 prints as 0xE3, not sign-extended.
std::string hexByte(int8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<uint8_t>(b));
  return text;
}

// Recorded 01 02 03 against sent 01 05 differs at offset 1. Against sent 01 02 no byte differs, so
// the offset is the shorter length, 2, and both lengths are given.
std::string firstDifference(const ByteArray& recorded, const ByteArray& sent) {
  const auto [r, s] = std::mismatch(recorded.begin(), recorded.end(), sent.begin(), sent.end());
  if (r != recorded.end() && s != sent.end()) {
    return " at payload offset " + std::to_string(r - recorded.begin()) + ": recorded " + hexByte(*r) + ", sent " +
           hexByte(*s);
  }
  return " at payload offset " + std::to_string(std::min(recorded.size(), sent.size())) + ": recorded " +
         std::to_string(recorded.size()) + " payload bytes, sent " + std::to_string(sent.size());
}

}  // namespace

bool isPing(int8_t command, std::span<const int8_t> payload) {
  static_assert(cmd::toServer::notLogin::PING == cmd::toClient::notLogin::PONG);
  return command == cmd::NOT_LOGIN && payload.size() == 1 && payload[0] == cmd::toServer::notLogin::PING;
}

ReplayScript::ReplayScript(std::vector<Record> records, Options options)
    : records_(std::move(records)),
      options_(std::move(options)),
      ordinal_(records_.size(), 0),
      consumed_(records_.size(), 0),
      consumedAt_(records_.size()) {
  // An Opened record already counts for its own connection: Opened, ToServer, Opened on one
  // channel get ordinals 1, 1, 2. Records ahead of the first Opened get 0 and are never played or
  // compared.
  for (size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    ChannelState& ch = channel(r.channel);
    if (r.event == Event::Opened) ch.connections.emplace_back();
    ordinal_[i] = static_cast<int>(ch.connections.size());
    if (r.event == Event::ToServer && ordinal_[i] > 0 && !isPing(r.command, r.payload)) {
      ch.connections.back().requests.push_back(i);
    }
    // Both channels of a tab share this order, so a message on one also waits for client events
    // recorded earlier on the other.
    tabs_[r.channel.tab - 1].order.push_back(i);
  }
  report_.records = records_.size();
}

// Each accepted connection uses up an ordinal, even a refused one. If recorded connection 1 was
// given up on, the client's first attempt is refused as number 1 and its second is taken as number
// 2.
bool ReplayScript::connected(record::Channel c) {
  ChannelState& ch = channel(c);
  ch.keyRequested = false;
  ch.live = 0;
  const int ordinal = ++ch.accepted;
  if (ordinal > static_cast<int>(ch.connections.size()) || ch.connections[ordinal - 1].abandoned) {
    ++report_.unexpectedConnections;
    reportDifference(c.name() + ": connection " + std::to_string(ordinal) + " is not in the recording");
    return false;
  }
  ch.live = ordinal;
  return true;
}

void ReplayScript::disconnected(record::Channel c) {
  ChannelState& ch = channel(c);
  // accepted keeps its value, which is how connectionGone() tells a closed connection from one
  // still to come.
  ch.live = 0;
  ch.keyRequested = false;
}

std::vector<Action> ReplayScript::received(record::Channel c, int8_t command, std::span<const int8_t> payload,
                                           Now now) {
  ChannelState& ch = channel(c);
  if (ch.live == 0) return {};
  if (command == cmd::GET_KEY) {
    // Not compared with the recording; it is what lets step() pass the connection's Opened record.
    ch.keyRequested = true;
    return {};
  }
  if (isPing(command, payload)) return {Action{Action::Kind::Send, c, command, ByteArray(payload.begin(), payload.end())}};
  const ByteArray sent = record::redactSecrets(Direction::ToServer, command, payload).payload;
  compare(c, ch, ch.connections[ch.live - 1], command, sent, now);
  return {};
}

// Tries four outcomes in turn: equal to the next request, equal to one a little further on, the
// same command with another payload, or not in the recording. The first three consume a record,
// which lets the tab's cursor move on.
void ReplayScript::compare(record::Channel c, ChannelState& ch, Connection& conn, int8_t command,
                           const ByteArray& sent, Now now) {
  const std::string label = record::commandLabel(command, sent);
  // step() consumes late requests as well, so conn.next may point at a record that is already
  // settled.
  const auto unconsumed = [&](size_t at) { return consumed_[conn.requests[at]] == 0; };
  while (conn.next < conn.requests.size() && !unconsumed(conn.next)) ++conn.next;
  if (conn.next == conn.requests.size()) {
    if (ch.live == static_cast<int>(ch.connections.size())) {
      ++report_.beyond;  // the recording ended here; what the client does next is its own
      return;
    }
    ++report_.extra;
    reportDifference(c.name() + ": " + label + " is not in the recording (its connection has no more requests)");
    return;
  }
  const auto equals = [&](size_t at) {
    const Record& r = records_[conn.requests[at]];
    return r.command == command && r.payload == sent;
  };
  if (equals(conn.next)) {
    consume(conn.requests[conn.next], now);
    ++report_.matched;
    return;
  }
  // With next at 3 the search covers positions 4 to 11. If A, B, C are recorded and C arrives
  // first, A and B are reported as not sent and C counts as matched.
  const size_t end = std::min(conn.requests.size(), conn.next + 1 + LOOKAHEAD);
  for (size_t at = conn.next + 1; at < end; ++at) {
    if (!unconsumed(at) || !equals(at)) continue;
    for (size_t skipped = conn.next; skipped < at; ++skipped) {
      if (unconsumed(skipped)) notSent(conn.requests[skipped], now, "");
    }
    consume(conn.requests[at], now);
    ++report_.matched;
    return;
  }
  const size_t expected = conn.requests[conn.next];
  const Record& r = records_[expected];
  if (r.command == command) {
    ++report_.differed;
    reportDifference(c.name() + ": " + label + " differs from " + recordRef(expected) +
                     firstDifference(r.payload, sent));
    // Taken as the awaited request despite the difference, so the answers recorded after it are
    // still played.
    consume(expected, now);
    return;
  }
  // Nothing is consumed here: the expected request stays awaited until it arrives or its grace
  // runs out.
  ++report_.extra;
  reportDifference(c.name() + ": " + label + " is not in the recording (" + recordRef(expected) + ", " +
                   record::commandLabel(r.command, r.payload) + ", comes next)");
}

std::vector<Action> ReplayScript::advance(Now now) {
  if (!started_) {
    started_ = true;
    // Recorded times count from 0 until a client event passes, so the first call marks the start
    // of the recording on the game clock.
    for (TabState& tab : tabs_) tab.baseGame = now.gameMs;
  }
  std::vector<Action> out;
  for (TabState& tab : tabs_) {
    while (tab.cursor < tab.order.size() && step(tab, now, out)) {
      ++tab.cursor;
      // The next awaited event gets a wall-clock grace of its own.
      tab.overdueSince = -1;
    }
  }
  report_.finished = std::all_of(tabs_.begin(), tabs_.end(),
                                 [](const TabState& t) { return t.cursor == t.order.size(); });
  return out;
}

bool ReplayScript::step(TabState& tab, Now now, std::vector<Action>& out) {
  const size_t index = tab.order[tab.cursor];
  const Record& r = records_[index];
  ChannelState& ch = channel(r.channel);
  const int ordinal = ordinal_[index];
  if (ordinal == 0) return true;  // before the channel's first connection: nothing to play
  Connection& conn = ch.connections[ordinal - 1];
  switch (r.event) {
    case Event::Opened:
      // An accepted connection is not enough; the record waits for its key request too.
      if (ch.live == ordinal && ch.keyRequested) {
        passClientEvent(tab, r, now);
        return true;
      }
      if (connectionGone(ch, ordinal)) return true;
      if (!overdue(tab, r, now)) return false;
      conn.abandoned = true;
      ++report_.missing;
      reportDifference(r.channel.name() + ": the recorded connection " + std::to_string(ordinal) + " (" +
                       recordRef(index) + ") was not made");
      passClientEvent(tab, r, now);
      return true;
    case Event::ToServer:
      if (isPing(r.command, r.payload)) return true;
      if (consumed_[index]) {
        // Uses the time the request arrived, not the time the cursor got here. A request recorded
        // at 1000 and received at 5000 makes an answer recorded at 1200 due at 5200, even if this
        // runs at 5010.
        passClientEvent(tab, r, consumedAt_[index]);
        return true;
      }
      // A connection that is gone can send nothing more, so its requests are given up without
      // waiting.
      if (!connectionGone(ch, ordinal) && !overdue(tab, r, now)) return false;
      notSent(index, now, "");
      passClientEvent(tab, r, now);
      return true;
    case Event::ToClient:
    case Event::ClosedByServer:
      if (isPing(r.command, r.payload)) return true;  // pings are answered as they come
      if (ch.live != ordinal) return true;            // that connection is gone
      if (!options_.fast && now.gameMs < tab.baseGame + (static_cast<int64_t>(r.timeMs) - tab.baseRecorded)) {
        return false;
      }
      if (r.event == Event::ClosedByServer) {
        out.push_back(Action{Action::Kind::Close, r.channel, 0, {}});
        // Cleared at once, so that later records of this connection are skipped within the same
        // advance().
        ch.live = 0;
        ch.keyRequested = false;
      } else {
        out.push_back(Action{Action::Kind::Send, r.channel, r.command, playedPayload(r)});
        ++report_.played;
      }
      return true;
    case Event::ClosedByClient:
      return true;
  }
  return true;
}

// With accepted and live both 2, connection 1 is gone, 2 is open, and 3 is still to come unless it
// was abandoned.
bool ReplayScript::connectionGone(const ChannelState& ch, int ordinal) const {
  return ch.live != ordinal && (ch.accepted >= ordinal || ch.connections[ordinal - 1].abandoned);
}

// Both clocks must run out. With the default graces, a request due at game time 1000 starts the
// wall timer once the clock passes 6000 and is overdue 2000 real ms later. A game clock that runs
// fast therefore cannot expire a request by itself.
bool ReplayScript::overdue(TabState& tab, const Record& r, Now now) {
  const int64_t expected = tab.baseGame + (static_cast<int64_t>(r.timeMs) - tab.baseRecorded);
  if (now.gameMs <= expected + options_.graceMs) {
    tab.overdueSince = -1;
    return false;
  }
  if (tab.overdueSince < 0) tab.overdueSince = now.wallMs;
  return now.wallMs - tab.overdueSince >= options_.wallGraceMs;
}

void ReplayScript::passClientEvent(TabState& tab, const Record& r, Now at) {
  tab.baseGame = at.gameMs;
  tab.baseRecorded = r.timeMs;
}

void ReplayScript::consume(size_t index, Now now) {
  consumed_[index] = 1;
  consumedAt_[index] = now;
}

void ReplayScript::notSent(size_t index, Now now, const std::string& when) {
  // Consumed first, so neither a later request nor finish() can count this record again.
  consume(index, now);
  ++report_.missing;
  const Record& r = records_[index];
  reportDifference(r.channel.name() + ": " + recordRef(index) + ", " + record::commandLabel(r.command, r.payload) +
                   ", was not sent" + when);
}

// Only records from the cursor on need a look, since step() settled the earlier ones. The empty
// time does no harm because no cursor moves after this.
void ReplayScript::finish() {
  for (TabState& tab : tabs_) {
    for (size_t at = tab.cursor; at < tab.order.size(); ++at) {
      const size_t index = tab.order[at];
      const Record& r = records_[index];
      if (r.event == Event::ToServer && !consumed_[index] && ordinal_[index] > 0 && !isPing(r.command, r.payload)) {
        notSent(index, {}, " before the run ended");
      }
    }
  }
}

// Without the new address the client would open its second session to the recorded server instead
// of this peer. The change is made on a parsed copy; the record keeps its payload.
ByteArray ReplayScript::playedPayload(const Record& r) const {
  const int port = options_.secondPorts[r.channel.tab - 1];
  if (r.command != cmd::GET_KEY || port <= 0) return r.payload;
  try {
    KeyMessage key = parseKeyMessage(r.payload);
    if (!key.hasSecondServer) return r.payload;
    key.IP2 = options_.secondHost;
    key.PORT2 = port;
    return encodeKeyMessage(key);
  } catch (const FrameError&) {
    return r.payload;  // the client will refuse it as it refused the original
  }
}

std::string ReplayScript::recordRef(size_t index) const {
  return "record " + std::to_string(index + 1) + " (byte " + std::to_string(records_[index].offset) + ")";
}

// Past the limit a difference is neither listed nor passed to the callback, but the callers have
// already raised its counter.
void ReplayScript::reportDifference(std::string text) {
  if (report_.differences.size() >= ReplayReport::MAX_LISTED) return;
  if (options_.onDifference) options_.onDifference(text);
  report_.differences.push_back(std::move(text));
}

}  // namespace kvo::replay

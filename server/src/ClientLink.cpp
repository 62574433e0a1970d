/*
 * Turns the bytes of one connection into whole messages for the world, and queues what the world
 * sends back for the network loop to write. Input passes from received through the upgrade request
 * and WebSocket frames, where the link has them, to the game decoder and onFrame, which wants the
 * key request first and hands later commands to the world. Output gathers in out_ or wsGame_, and
 * whoever changes it reports the earlier size to outputChanged. drop only marks the link as
 * closing, so the decoding loops test closing_ before they take another frame.
 */
#include "ClientLink.h"

#include <algorithm>

#include "World.h"
#include "WsServerHandshake.h"
#include "net/WsFrameCodec.h"
#include "wire/Framing.h"

namespace kvo::server {

namespace {

// Requests are small; a longer announced payload is refused before anything is buffered.
constexpr int MAX_CLIENT_PAYLOAD = 16384;
constexpr uint64_t MAX_WS_FRAME = 1u << 20;
// While the shared budget is spent, a link with more than this unsent is dropped.
constexpr size_t BEHIND_WHILE_SPENT = 16u << 10;
// Writes a link may have at once before the send interval paces them.
constexpr double WRITE_BURST = 4;

// The rate is in writes per second: an interval of 50 ms gives 20. With no interval the rate is 0,
// which holds nothing back because outputDueAt answers before it asks the bucket.
TokenBucket writePace(int64_t intervalMs) {
  return TokenBucket(WRITE_BURST, intervalMs > 0 ? 1000.0 / static_cast<double>(intervalMs) : 0);
}

}  // namespace

// scrambler_ is declared before decoder_ in the class, so it exists when the decoder is given it;
// keep that order. host_ is the address up to its last colon, or the whole address when it has
// none.
ClientLink::ClientLink(uint64_t number, std::string address, LinkKind kind, const ServerConfig& config,
                       const ServerLog& log, World& world, RandomFn random, int64_t now)
    : config_(config),
      log_(log),
      world_(world),
      random_(std::move(random)),
      kind_(kind),
      label_("#" + std::to_string(number) + " " + address),
      host_(address.substr(0, address.rfind(':'))),
      decoder_(Direction::ToServer, scrambler_, MAX_CLIENT_PAYLOAD),
      pace_(writePace(config.sendIntervalMs)),
      connectedAt_(now),
      lastInput_(now) {
  world_.connected(*this);
}

// The world is told first, while the link is still whole. The budget gets counted_ back last, so
// it also covers output queued during that call.
ClientLink::~ClientLink() {
  world_.disconnected(*this);
  if (budget_) budget_->used -= counted_;
}

// Bytes queued before the link joined are counted here, so later corrections start from the right
// share. The budget must outlive the link, whose destructor still writes to it.
void ClientLink::shareBudget(OutputBudget& budget) {
  budget_ = &budget;
  counted_ = pendingBytes();
  budget_->used += counted_;
}

// receiving_ is set only around the handling, so that outputChanged can tell an answer to this
// client from output others caused.
void ClientLink::received(std::span<const uint8_t> bytes, int64_t now) {
  if (closing_ || bytes.empty()) return;
  lastInput_ = now;
  receiving_ = true;
  if (kind_ == LinkKind::WebSocket && !upgraded_)
    receivedHttp(bytes);
  else if (kind_ == LinkKind::WebSocket)
    receivedWebSocket(bytes);
  else
    receivedGame(bytes);
  receiving_ = false;
}

void ClientLink::checkTimeouts(int64_t now) {
  if (closing_) return;
  // The key and login limits run from the connection time, so a client can't extend them by
  // sending a little now and then; only the idle limit restarts with input.
  if (!keyRequested_ && now - connectedAt_ > config_.keyTimeoutMs)
    drop("no key request within " + std::to_string(config_.keyTimeoutMs) + " ms");
  else if (now - lastInput_ > config_.idleTimeoutMs)
    drop("silent for " + std::to_string(config_.idleTimeoutMs) + " ms");
  else if (now - connectedAt_ > config_.loginTimeoutMs && !loggedIn())
    drop("no login within " + std::to_string(config_.loginTimeoutMs / 1000) + " s");
}

bool ClientLink::loggedIn() const { return world_.hasLoggedIn(*this); }

void ClientLink::receivedHttp(std::span<const uint8_t> bytes) {
  // The size before this read tells later how much of the read was request. With 100 bytes held
  // and the blank line found at 150, the request ends at 154, so 54 bytes of this read are used
  // and the rest are frames.
  const size_t before = request_.size();
  request_.append(bytes.begin(), bytes.end());
  const size_t end = request_.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (request_.size() > WS_REQUEST_MAX) drop("WebSocket upgrade request too long");
    return;
  }
  // The end of the request and the bytes that make it too long can arrive in one read, so the
  // length is checked again here.
  if (end + 4 > WS_REQUEST_MAX) {
    drop("WebSocket upgrade request too long");
    return;
  }
  const WsUpgrade answer = answerWsUpgrade(std::string_view(request_).substr(0, end + 4), config_.wsPath);
  const size_t pendingBefore = pendingBytes();
  out_.insert(out_.end(), answer.response.begin(), answer.response.end());
  outputChanged(pendingBefore);
  // The refusal is already in out_, and drop leaves queued bytes there, so they can still be
  // written.
  if (!answer.accepted) {
    drop("WebSocket upgrade refused: " + answer.error);
    return;
  }
  upgraded_ = true;
  // Bytes after the request already belong to the first frames.
  const size_t used = end + 4 - before;
  request_.clear();
  if (used < bytes.size()) receivedWebSocket(bytes.subspan(used));
}

void ClientLink::receivedWebSocket(std::span<const uint8_t> bytes) {
  wsBuffer_.insert(wsBuffer_.end(), bytes.begin(), bytes.end());
  size_t pos = 0;
  const WsDecodeRules rules{WsMask::Required, MAX_WS_FRAME, true};
  // pos moves past each decoded frame and the buffer is cut once after the loop. An incomplete
  // frame stays in wsBuffer_ for the next read.
  try {
    while (!closing_) {
      auto frame = DecodeWsFrame(std::span(wsBuffer_).subspan(pos), rules);
      if (!frame) break;
      pos += frame->consumed;
      switch (frame->header.opcode) {
        case WsOpcode::Ping:
          queueControl(frame->payload, WsOpcode::Pong);
          break;
        case WsOpcode::Pong:
          break;
        case WsOpcode::Close:
          // The reply repeats just the two-byte status code, or nothing when the client sent none.
          queueControl(frame->payload.size() >= 2 ? std::span<const uint8_t>(frame->payload).first(2) : std::span<const uint8_t>(),
                WsOpcode::Close);
          drop("closed by the client");
          break;
        default:  // binary, text or continuation: the game's byte stream
          receivedGame(frame->payload);
      }
    }
  } catch (const WsFrameError& e) {
    drop(std::string("bad WebSocket frame: ") + e.what());
    return;
  }
  wsBuffer_.erase(wsBuffer_.begin(), wsBuffer_.begin() + static_cast<long>(pos));
}

// Game frames need not line up with reads or WebSocket frames: the decoder keeps a partial one
// until its remaining bytes are fed.
void ClientLink::receivedGame(std::span<const uint8_t> bytes) {
  decoder_.feed(bytes.data(), bytes.size());
  try {
    while (!closing_) {
      auto frame = decoder_.next();
      if (!frame) break;
      onFrame(*frame);
    }
  } catch (const FrameError& e) {
    drop(std::string("bad frame: ") + e.what());
  }
}

// A second key request is refused because the key would change in the middle of a stream that is
// already scrambled.
void ClientLink::onFrame(Frame& frame) {
  if (!keyRequested_) {
    if (frame.command != cmd::GET_KEY) {
      drop("command " + std::to_string(frame.command) + " before the key exchange");
      return;
    }
    keyRequested_ = true;
    sendKey();
    return;
  }
  if (frame.command == cmd::GET_KEY) {
    drop("a second key request");
    return;
  }
  world_.onMessage(*this, frame.command, frame.payload);
}

void ClientLink::sendKey() {
  uint8_t lengthByte = 0;
  random_(&lengthByte, 1);
  // The remainder is below MAX_KEY_LENGTH, so the length runs from 1 to that maximum and the key
  // is never empty.
  const size_t length = 1 + lengthByte % Scrambler::MAX_KEY_LENGTH;
  std::vector<uint8_t> raw(length);
  random_(raw.data(), raw.size());
  KeyMessage key;
  key.key.assign(raw.begin(), raw.end());
  if (config_.downloadPort > 0) {
    key.IP2 = config_.publicHost;
    key.PORT2 = config_.downloadPort;
    key.isConnect2 = true;
  }
  // The key message itself travels unscrambled; everything after it is scrambled.
  send(cmd::GET_KEY, encodeKeyMessage(key));
  scrambler_.setKey(chainKey(key.key));
}

// A frame is built at once with the scrambler's present state, which is why sendKey can set the
// key right after this call. A message that can't be framed is logged and the link goes on.
void ClientLink::send(int8_t command, const ByteArray& payload) {
  if (closing_ || !keepsUp()) return;
  const size_t before = pendingBytes();
  try {
    appendFrame(kind_ == LinkKind::WebSocket ? wsGame_ : out_, command, payload, scrambler_, Direction::ToClient);
  } catch (const FrameError& e) {
    log_.error(label_ + ": cannot frame command " + std::to_string(command) + ": " + e.what());
  }
  outputChanged(before);
}

// This looks at what waits before the new message is added, so one large message may pass the
// limit and the next send then drops the link.
bool ClientLink::keepsUp() {
  const size_t pending = pendingBytes();
  if (pending > config_.maxPendingOutput)
    drop("reads too slowly (" + std::to_string(pending) + " bytes waiting)");
  else if (budget_ && budget_->spent() && pending > BEHIND_WHILE_SPENT)
    drop("reads too slowly while the server's output budget is spent (" + std::to_string(pending) + " bytes waiting)");
  return !closing_;
}

void ClientLink::queueControl(std::span<const uint8_t> bytes, uint8_t wsOpcode) {
  const size_t before = pendingBytes();
  sealWebSocketFrame();  // what was queued before goes out before this
  EncodeWsFrame(out_, wsOpcode, bytes, nullptr);
  outputChanged(before);
}

void ClientLink::sealWebSocketFrame() {
  if (wsGame_.empty()) return;
  EncodeWsFrame(out_, WsOpcode::Binary, wsGame_, nullptr);
  wsGame_.clear();
}

int64_t ClientLink::outputDueAt(int64_t now) {
  if (answerQueued_ || closing_ || config_.sendIntervalMs <= 0) return now;
  return pace_.readyAt(now);
}

// Clearing the flag here means that output queued from now on waits for the pace again, unless it
// too is an answer.
void ClientLink::writing(int64_t now) {
  answerQueued_ = false;
  pace_.take(now);
}

// Sealing adds a frame header, so the pending size can grow here and has to be reported. The span
// points into out_ and holds only until out_ next changes.
std::span<const uint8_t> ClientLink::pendingOutput() {
  const size_t before = pendingBytes();
  sealWebSocketFrame();
  outputChanged(before);
  return {out_.data() + outPos_, out_.size() - outPos_};
}

// Written bytes are cut off only when they exceed 64 KiB and half the buffer. With 110000 of
// 200000 bytes written, 90000 are moved, always fewer than were written, so partial writes stay
// cheap.
void ClientLink::wrote(size_t n) {
  const size_t before = pendingBytes();
  outPos_ += std::min(n, out_.size() - outPos_);
  if (outPos_ == out_.size()) {
    out_.clear();
    outPos_ = 0;
  } else if (outPos_ > (1u << 16) && outPos_ * 2 > out_.size()) {
    out_.erase(out_.begin(), out_.begin() + static_cast<long>(outPos_));
    outPos_ = 0;
  }
  outputChanged(before);
}

// The link's old share is replaced by its new one: with 1000 used, 300 of it this link's, a
// pending size of 500 makes 1200. The loop is notified only when output goes from none to some.
void ClientLink::outputChanged(size_t pendingBefore) {
  const size_t pending = pendingBytes();
  if (pending > pendingBefore && (receiving_ || world_.answering())) answerQueued_ = true;
  if (budget_) {
    budget_->used = budget_->used - counted_ + pending;
    counted_ = pending;
  }
  if (pendingBefore == 0 && pending > 0 && onActivity_) onActivity_();
}

// The first reason wins and later calls do nothing. The link isn't destroyed here, so code that is
// still handling its input can return normally.
void ClientLink::drop(const std::string& reason) {
  if (closing_) return;
  closing_ = true;
  log_.info(label_ + " dropped: " + reason);
  if (onActivity_) onActivity_();
}

}  // namespace kvo::server

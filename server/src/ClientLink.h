#pragma once
// One client connection above the socket: the WebSocket layer when the endpoint has one,
// the key exchange, the framing and scrambling of the game protocol, and the hand-off of
// whole messages to the world. Pure code over bytes: the network loop feeds it what the
// socket read and writes out what it queued, so tests and the fuzz target drive it alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Peer.h"
#include "ServerConfig.h"
#include "ServerLog.h"
#include "TokenBucket.h"
#include "wire/FrameDecoder.h"
#include "wire/Scrambler.h"

namespace kvo::server {

class World;

enum class LinkKind { Tcp, WebSocket };

// The unsent output of every connection together, against one limit: when it is spent, a
// connection that has fallen behind is dropped instead of growing the server.
struct OutputBudget {
  size_t limit = 0;
  size_t used = 0;
  bool spent() const { return used > limit; }
};

class ClientLink : public Peer {
 public:
  // random: fills a buffer with cryptographically random bytes (the connection's key).
  using RandomFn = std::function<void(uint8_t*, size_t)>;

  ClientLink(uint64_t number, std::string address, LinkKind kind, const ServerConfig& config, const ServerLog& log,
             World& world, RandomFn random, int64_t now);
  ~ClientLink() override;

  // Bytes read from the socket. Bad input drops the link (see closing()).
  void received(std::span<const uint8_t> bytes, int64_t now);
  // The time-outs of a silent client; drops the link when one ran out.
  void checkTimeouts(int64_t now);

  // When the queued output should be written. At once when it holds an answer to the
  // client, when the link is dropped, or while the link has writes to spare; a link that
  // keeps being sent what others do has its output gathered, one write per sendIntervalMs.
  // An answer is what the link queues while it handles the client's input, or while the
  // world runs work done for clients outside their requests (World::answering()).
  int64_t outputDueAt(int64_t now);
  // The loop starts writing out what is queued: one write against the pace.
  void writing(int64_t now);
  // Bytes waiting to be written, and how many of them were written. Messages queued since the
  // last write leave together (on WebSocket in one frame).
  std::span<const uint8_t> pendingOutput();
  void wrote(size_t n);
  // Bytes not yet written, including messages not yet sealed into a WebSocket frame.
  size_t pendingBytes() const { return out_.size() - outPos_ + wsGame_.size(); }
  // Called when output appears on an idle link and when the link is dropped: the network
  // loop then has something to do for it.
  void onActivity(std::function<void()> notify) { onActivity_ = std::move(notify); }
  // Counts this link's unsent output in a budget shared with the others.
  void shareBudget(OutputBudget& budget);
  bool closing() const { return closing_; }
  bool keyed() const { return scrambler_.hasKey(); }
  // Whether the client got as far as a login (it may have left the world since).
  bool loggedIn() const;

  // Peer
  void send(int8_t command, const ByteArray& payload) override;
  void drop(const std::string& reason) override;
  const std::string& label() const override { return label_; }
  const std::string& host() const override { return host_; }

 private:
  void receivedHttp(std::span<const uint8_t> bytes);
  void receivedWebSocket(std::span<const uint8_t> bytes);
  void receivedGame(std::span<const uint8_t> bytes);
  void onFrame(Frame& frame);
  void sendKey();
  void queueControl(std::span<const uint8_t> bytes, uint8_t wsOpcode);
  void sealWebSocketFrame();
  // Whether the link may queue more, dropping it when it has fallen too far behind.
  bool keepsUp();
  // Brings the shared budget and the activity notice up to date after the output changed.
  void outputChanged(size_t pendingBefore);

  const ServerConfig& config_;
  const ServerLog& log_;
  World& world_;
  RandomFn random_;
  LinkKind kind_;
  std::string label_;
  std::string host_;

  bool upgraded_ = false;  // WebSocket: the opening handshake is done
  std::string request_;    // WebSocket: the upgrade request read so far
  std::vector<uint8_t> wsBuffer_;
  Scrambler scrambler_;
  FrameDecoder decoder_;
  bool keyRequested_ = false;

  std::vector<uint8_t> out_;  // bytes as they go on the socket
  size_t outPos_ = 0;
  std::vector<uint8_t> wsGame_;  // WebSocket: game frames for the next WebSocket frame
  OutputBudget* budget_ = nullptr;
  size_t counted_ = 0;  // this link's share of budget_->used
  std::function<void()> onActivity_;
  TokenBucket pace_;  // writes: a burst, then one per send interval
  bool receiving_ = false;     // handling the client's input
  bool answerQueued_ = false;  // since the last write
  bool closing_ = false;
  int64_t connectedAt_ = 0, lastInput_ = 0;
};

}  // namespace kvo::server

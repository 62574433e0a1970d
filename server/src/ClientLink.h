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
#include "wire/FrameDecoder.h"
#include "wire/Scrambler.h"

namespace kvo::server {

class World;

enum class LinkKind { Tcp, WebSocket };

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

  // Bytes waiting to be written, and how many of them were written.
  std::span<const uint8_t> pendingOutput() const { return {out_.data() + outPos_, out_.size() - outPos_}; }
  void wrote(size_t n);
  bool closing() const { return closing_; }
  bool keyed() const { return scrambler_.hasKey(); }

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
  void queue(std::span<const uint8_t> bytes, uint8_t wsOpcode);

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

  std::vector<uint8_t> out_;
  size_t outPos_ = 0;
  bool closing_ = false;
  int64_t connectedAt_ = 0, lastInput_ = 0;
};

}  // namespace kvo::server

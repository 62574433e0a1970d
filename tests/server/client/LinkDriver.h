#pragma once
// Drives one server connection (ClientLink) without a socket: plays the client side of the
// key exchange and framing over the link's byte interface, for unit tests and benchmarks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientLink.h"
#include "server/client/GameSteps.h"
#include "wire/FrameDecoder.h"
#include "wire/Scrambler.h"

namespace kvo::test {

// Fills buffers with a fixed pattern: the key becomes predictable, the code paths stay.
void patternRandom(uint8_t* out, size_t n);

class LinkDriver {
 public:
  // settle: run before output is read, so answers that come back from other threads are in.
  LinkDriver(uint64_t number, const server::ServerConfig& config, const server::ServerLog& log, server::World& world,
             std::function<void()> settle = {});

  // Sends the key request and takes the key message.
  void exchangeKeys();
  void send(int8_t command, const ByteArray& payload);
  // Every whole message the link has queued since the last call.
  std::vector<Frame> receive();
  // Drops what the link queued without decoding it (benchmarks).
  size_t discardOutput();
  // After the key exchange: a new guest account, its login and a new character entering its
  // first map. Throws when an answer is missing.
  Entered enterAsNewGuest(const std::string& characterName, int gender = 0);
  // Logs in as that guest again and enters with its character. Throws when an answer is
  // missing.
  Entered enterAgain(const std::string& guest, int32_t charId);
  server::ClientLink& link() { return *link_; }
  // The time the link is told its next input arrives at (each input moves it on by 1 ms).
  void setClock(int64_t now) { now_ = now; }

 private:
  void login(const std::string& guest);
  // Chooses the character and takes what its entry brings.
  Entered choose(int32_t charId);

  std::unique_ptr<server::ClientLink> link_;
  std::function<void()> settle_;
  Scrambler scrambler_;
  FrameDecoder decoder_;
  int64_t now_ = 0;
};

}  // namespace kvo::test

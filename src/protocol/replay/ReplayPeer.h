#pragma once
// The server side of a replay: four loopback listeners (one per tab and session) speaking
// the game's framing and scrambling (wire/Framing.h, FrameDecoder, Scrambler), driven by a
// ReplayScript on a thread of its own.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/replay/ReplayScript.h"

namespace kvo::replay {

class ReplayPeer {
 public:
  struct Options {
    bool fast = false;  // play as fast as the client reads (virtual time)
    std::function<int64_t()> gameClock;  // required; called on the peer's thread
    std::function<void(const std::string&)> onDifference;
  };

  // std::runtime_error when a listener cannot be opened.
  ReplayPeer(std::vector<record::Record> records, Options options);
  ~ReplayPeer();
  ReplayPeer(const ReplayPeer&) = delete;
  ReplayPeer& operator=(const ReplayPeer&) = delete;

  int port(record::Channel channel) const { return ports_[channel.code()]; }
  // Reads what the client still sends (until it is quiet for a moment, at most 2 s), then
  // stops playing and closes every connection; outstanding requests count as not sent.
  // Idempotent.
  ReplayReport finish();
  ReplayReport report() const;

 private:
  struct Connection;

  void run();
  void accept(size_t channel);
  void readFrom(size_t channel);
  void perform(const std::vector<Action>& actions);
  void send(Connection& conn, int8_t command, const ByteArray& payload);
  void drop(size_t channel);
  Now now() const;

  Options options_;
  std::array<int, 4> listeners_{-1, -1, -1, -1};
  std::array<int, 4> ports_{0, 0, 0, 0};
  std::array<std::unique_ptr<Connection>, 4> connections_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> lastInput_{0};  // steady ms of the last bytes read
  bool finished_ = false;

  mutable std::mutex mutex_;  // the script
  std::unique_ptr<ReplayScript> script_;
  std::thread thread_;
};

}  // namespace kvo::replay

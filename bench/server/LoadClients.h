#pragma once
// Many game clients on loopback sockets, driven by a few threads with an epoll set each: the
// load program's side of the wire. A client logs in as a new guest, creates a character and
// enters the world, then plays its role until the phase says stop. Moves carry their
// sequence number in x, so a receiver can look up when the mover sent that move.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "wire/FrameDecoder.h"
#include "wire/Scrambler.h"

namespace kvo::load {

enum class Role {
  Walker,   // moves at the set rate and reads everything
  Silent,   // stops reading once in the world; may go on asking for data
  Chatter,  // says a line as often as its socket takes one, and reads everything
  Idle,     // connects, exchanges keys and stays without logging in
};

enum class Phase { Setup, Play, Drain, Stop };

// The moves of one walker as it sent them: what every receiver matches against.
struct MoverLog {
  explicit MoverLog(size_t capacity) : sentAtUs(capacity) {}
  std::vector<std::atomic<int64_t>> sentAtUs;  // by sequence number
  std::atomic<int> sent{0};
};

struct LoadClient {
  int index = 0;
  Role role = Role::Walker;
  int fd = -1;
  enum class Step { Connecting, Key, Guest, Versions, NoCharacter, CharacterList, Entering, InWorld, Closed } step{};
  Scrambler scrambler;
  FrameDecoder decoder{Direction::ToClient, scrambler};
  std::vector<uint8_t> out;
  int32_t charId = 0;
  int mapId = -1, zone = -1;
  int16_t groundY = 0;
  int64_t nextActionUs = 0;
  std::vector<int> receivedFrom;  // moves received, by mover index
  std::string error;
};

struct LoadSettings {
  int port = 0;
  double movesPerSecond = 5;
  double silentAsksPerSecond = 0;  // a silent client's requests for the map templates
  int maxMoves = 4096;  // per walker over the whole run
  int threads = 4;
};

// Shared state of one run.
class LoadRun {
 public:
  LoadRun(const LoadSettings& settings, const std::vector<Role>& roles);
  ~LoadRun();

  // Starts the threads; they connect and log in at once and play once the phase says so.
  void start();
  void setPhase(Phase p) { phase_.store(p, std::memory_order_release); }
  // Clients that reached their role (in the world, or keyed for idle ones).
  int ready() const { return ready_.load(); }
  int failed() const { return failed_.load(); }
  // Call between setup and play: who is who by character id.
  void indexCharacters();
  void join();

  const std::vector<std::unique_ptr<LoadClient>>& clients() const { return clients_; }
  const std::vector<std::unique_ptr<MoverLog>>& movers() const { return movers_; }
  // Fan-out latencies seen by the receivers, in microseconds (after join).
  std::vector<int64_t> latencies() const;

 private:
  void runThread(int t);
  bool connectClient(LoadClient& c, int epoll);
  void onReadable(LoadClient& c, int64_t nowUs);
  void onFrame(LoadClient& c, Frame& f, int64_t nowUs);
  void act(LoadClient& c, int64_t nowUs);
  void send(LoadClient& c, int8_t command, const std::vector<int8_t>& payload);
  void flush(LoadClient& c);
  void fail(LoadClient& c, const std::string& why);

  LoadSettings settings_;
  std::vector<std::unique_ptr<LoadClient>> clients_;
  std::vector<std::unique_ptr<MoverLog>> movers_;
  std::vector<int> byCharacter_;  // char id -> client index (dense; ids are small)
  std::vector<std::vector<int64_t>> latencies_;  // per thread
  std::vector<std::thread> threads_;
  std::atomic<Phase> phase_{Phase::Setup};
  std::atomic<int> ready_{0}, failed_{0};
};

int64_t nowUs();

}  // namespace kvo::load

#pragma once
// What the game server's voice control needs from its voice server: rooms whose entry is
// limited to a set of tokens, set asynchronously (the voice server is another process).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvo::server {

class VoiceRoomService {
 public:
  virtual ~VoiceRoomService() = default;
  // The voice server answers (or, after a failure, may answer again soon).
  virtual bool available() const = 0;
  // The base URL clients join rooms with.
  virtual std::string baseUrl() const = 0;
  // Makes the room when it is missing and lets in exactly these tokens; the outcome of a
  // request with a non-zero id comes back from takeDone().
  virtual void setRoomTokens(uint64_t requestId, const std::string& room, std::vector<std::string> tokens) = 0;
  // (request id, success) of the requests finished since the last call.
  virtual std::vector<std::pair<uint64_t, bool>> takeDone() = 0;
};

}  // namespace kvo::server

#pragma once
// Result of a voice platform call, as its completions and notifications report it. The
// numbers are ours except InvalidAuth, which the room code checks for a stale token.
#include <cstdint>

namespace kvo::voice {

enum class VoiceResult : int32_t {
  Success = 0,
  NoConnection = 1,
  InvalidCredentials = 2,
  InvalidUser = 3,
  InvalidAuth = 4,  // the room token was refused: ask the game server for a fresh grant
  AccessDenied = 5,
  InvalidParameters = 6,
  NotFound = 7,
  TimedOut = 8,
  NotConfigured = 9,
  TooManyParticipants = 10,
  UnexpectedError = 11,
};

// The enumerator's name, for logs and failure texts ("InvalidAuth").
const char* resultName(VoiceResult result);

}  // namespace kvo::voice

/*
 * Maps each voice result code to fixed text through a single stateless switch.
 */
#include "voice/platform/VoiceResult.h"

namespace kvo::voice {

// The returned pointer is to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* resultName(VoiceResult result) {
  switch (result) {
    case VoiceResult::Success: return "Success";
    case VoiceResult::NoConnection: return "NoConnection";
    case VoiceResult::InvalidCredentials: return "InvalidCredentials";
    case VoiceResult::InvalidUser: return "InvalidUser";
    case VoiceResult::InvalidAuth: return "InvalidAuth";
    case VoiceResult::AccessDenied: return "AccessDenied";
    case VoiceResult::InvalidParameters: return "InvalidParameters";
    case VoiceResult::NotFound: return "NotFound";
    case VoiceResult::TimedOut: return "TimedOut";
    case VoiceResult::NotConfigured: return "NotConfigured";
    case VoiceResult::TooManyParticipants: return "TooManyParticipants";
    case VoiceResult::UnexpectedError: return "UnexpectedError";
  }
  // Reached only by a number outside the enumerators, such as 12 cast to VoiceResult, so callers
  // never get null.
  return "UnexpectedError";
}

}  // namespace kvo::voice

#pragma once
// How often one client may ask for things. Each kind of request has a token bucket: a burst
// it may spend at once and a steady rate that refills it. Over its limit a move is held back
// (the latest position goes out once the bucket allows), a chat line is refused with a
// notice (once per burst) and any other request is ignored; a client that keeps sending
// those runs out of patience and is dropped.
#include <cstdint>

#include "TokenBucket.h"

namespace kvo::server {

enum class RequestKind : uint8_t { Request, Move, Chat };

struct RequestLimits {
  TokenBucket requests{200, 50};
  TokenBucket moves{120, 60};  // broadcasts of the client's position
  TokenBucket chat{10, 2};
  // Spent by refused requests (not moves or chat): when it is empty the client is dropped.
  TokenBucket patience{1000, 10};
  bool chatNoticeSent = false;  // the "too fast" notice of the current burst went out

  TokenBucket& bucket(RequestKind kind) {
    return kind == RequestKind::Move ? moves : kind == RequestKind::Chat ? chat : requests;
  }
};

}  // namespace kvo::server

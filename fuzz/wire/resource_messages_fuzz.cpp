// The resource download's payloads from arbitrary bytes: the first byte picks the request
// (the server's side), a file or a music track (the client's side). A read ends with a
// StreamError or gives a value within its caps that writes out and reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/messages/Resources.h"

namespace {

using namespace kvo;
using namespace kvo::messages;

template <typename T>
bool roundTrip(const ByteArray& payload, T& value) {
  myReader r(payload);
  try {
    value.read(r);
  } catch (const StreamError&) {
    return false;
  }
  if (!(decodeWhole<T>(encode(value)) == value)) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ByteArray payload(data + 1, data + size);
  switch (data[0] % 3) {
    case 0: {
      ResourceRequest request;
      if (roundTrip(payload, request) && request.indexes.size() > ResourceRequest::MAX_INDEXES) std::abort();
      break;
    }
    case 1: {
      ResourceFile file;
      if (roundTrip(payload, file) && file.bytes.size() > payload.size()) std::abort();
      break;
    }
    default: {
      MusicFile music;
      if (roundTrip(payload, music) && music.bytes.size() > payload.size()) std::abort();
      break;
    }
  }
  return 0;
}

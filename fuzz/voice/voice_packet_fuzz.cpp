// Voice packets as the server relays them, and the varints inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "voice/murmur/VoicePacket.h"
#include "voice/murmur/VoiceVarint.h"

using namespace kvo::murmur;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto voice = decodeServerVoice(data, size)) {
    // What decodes re-encodes to a packet that decodes the same way.
    auto again = encodeServerVoice(*voice);
    if (!again) std::abort();
    auto back = decodeServerVoice(again->data(), again->size());
    if (!back || back->opus != voice->opus || back->session != voice->session || back->last != voice->last) std::abort();
  }
  if (auto v = readVarint(data, size)) {
    if (v->size > size) std::abort();
    std::vector<uint8_t> out;
    appendVarint(out, v->value);
    auto back = readVarint(out.data(), out.size());
    if (!back || back->value != v->value) std::abort();
  }
  return 0;
}

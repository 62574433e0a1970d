// One server connection fed arbitrary bytes. The first input byte picks where they enter:
//   0: raw TCP bytes from the first byte on (key exchange included);
//   1: after a proper key exchange, as plain client frames the harness scrambles, so the
//      fuzzer reaches the world's request handlers;
//   2: raw bytes on a WebSocket endpoint (upgrade request, then frames).
// The rest is fed in chunks whose sizes come from the input too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ClientLink.h"
#include "FuzzWorld.h"
#include "wire/FrameDecoder.h"
#include "wire/Framing.h"

using namespace kvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzWorld h;
  if (size < 1) return 0;
  const int mode = data[0] % 3;
  ++data;
  --size;
  server::ClientLink link(1, "fuzz", mode == 2 ? server::LinkKind::WebSocket : server::LinkKind::Tcp, h.config, h.log,
                          h.world, &fuzz::pattern, 0);
  Scrambler clientKey;
  if (mode == 1) {
    const uint8_t request[3] = {static_cast<uint8_t>(cmd::GET_KEY), 0, 0};
    link.received(request, 1);
    const auto out = link.pendingOutput();
    FrameDecoder decoder(Direction::ToClient, clientKey);
    decoder.feed(out.data(), out.size());
    if (auto key = decoder.next()) clientKey.setKey(chainKey(parseKeyMessage(key->payload).key));
    link.wrote(out.size());
  }
  int64_t now = 2;
  while (size > 0 && !link.closing()) {
    const size_t chunk = std::min<size_t>(size, 1 + data[0] % 64);
    std::vector<uint8_t> bytes(data, data + chunk);
    if (mode == 1)
      for (auto& b : bytes) b = static_cast<uint8_t>(clientKey.writeKey(static_cast<int8_t>(b)));
    link.received(bytes, ++now);
    h.accounts.settle();
    link.wrote(link.pendingOutput().size());
    data += chunk;
    size -= chunk;
  }
  return 0;
}

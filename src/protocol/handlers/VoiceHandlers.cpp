// Voice control messages go whole to the voice layer, through the client (variant 1 only
// has a voice layer; the other drops them).
#include "protocol/ClientPort.h"
#include "protocol/handlers/Handlers.h"
#include "wire/Message.h"

namespace kvo::handlers {

void serverVoice(HandlerContext& c, Message& msg) {
  myReader& r = msg.reader();
  ByteArray payload;
  payload.reserve(static_cast<size_t>(r.available()));
  while (r.available() > 0) payload.push_back(r.readByte());
  c.client.voiceMessage(payload);
}

}  // namespace kvo::handlers

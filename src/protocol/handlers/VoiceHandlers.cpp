// Voice control messages go whole to the voice layer (variant 1 registers this row).
#include "protocol/Controller.h"
#include "protocol/handlers/Handlers.h"
#include "voice/IVoiceNet.h"

namespace kvo {

namespace {
void serverVoice(Controller& c, Message& msg) {
  if (IVoiceNet* voice = c.voiceNet()) voice->onServerVoice(msg);
}
}  // namespace

void registerVoiceHandlers(DispatchTables& t) { t.main.add(115, "serverVoice", &serverVoice); }

}  // namespace kvo

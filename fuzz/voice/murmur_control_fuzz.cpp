// Bytes from a voice server's control channel: framing, then the message of each type we
// read, and the voice packets carried inside UDPTunnel frames.
#include <cstddef>
#include <cstdint>

#include "voice/murmur/Control.pb.h"
#include "voice/murmur/ControlFrame.h"
#include "voice/murmur/ControlType.h"
#include "voice/murmur/VoicePacket.h"

namespace {

using namespace kvo::murmur;

template <typename M>
void parse(const ControlFrame& frame) {
  M message;
  if (message.ParseFromArray(frame.payload.data(), static_cast<int>(frame.payload.size()))) {
    (void)message.SerializeAsString();
  }
}

void dispatch(const ControlFrame& frame) {
  switch (static_cast<ControlType>(frame.type)) {
    case ControlType::UDPTunnel: (void)decodeServerVoice(frame.payload.data(), frame.payload.size()); break;
    case ControlType::Reject: parse<pb::Reject>(frame); break;
    case ControlType::ServerSync: parse<pb::ServerSync>(frame); break;
    case ControlType::ChannelState: parse<pb::ChannelState>(frame); break;
    case ControlType::ChannelRemove: parse<pb::ChannelRemove>(frame); break;
    case ControlType::UserState: parse<pb::UserState>(frame); break;
    case ControlType::UserRemove: parse<pb::UserRemove>(frame); break;
    case ControlType::PermissionDenied: parse<pb::PermissionDenied>(frame); break;
    case ControlType::ACL: parse<pb::ACL>(frame); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ControlFrameDecoder decoder;
  // Two feeds, split by the first byte, so partial headers are exercised too.
  const size_t split = size > 0 ? data[0] % (size + 1) : 0;
  try {
    decoder.feed(data, split);
    while (auto frame = decoder.next()) dispatch(*frame);
    decoder.feed(data + split, size - split);
    while (auto frame = decoder.next()) dispatch(*frame);
  } catch (const ControlFrameError&) {
    // an oversized frame ends the connection
  }
  return 0;
}

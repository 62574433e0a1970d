/*
 * Builds outgoing frames and converts the key message to and from bytes. encodeFrame and
 * appendFrame share frameHeader, which picks the length form and checks the size, and then
 * scramble header and payload together. Scrambling advances the scrambler's write cursor, so
 * frames must be encoded in the order they are sent. parseKeyMessage insists on the key but treats
 * the fields after it as optional.
 */
#include "wire/Framing.h"

namespace kvo {
namespace {

void appendString(std::vector<int8_t>& out, const std::string& text) {
  // parseKeyMessage holds the text length in a signed 16-bit value and gives up on a negative one,
  // so the limit is 32767 and not 65535.
  if (text.size() > 32767) throw FrameError("text too long for a message string");
  out.push_back(static_cast<int8_t>(text.size() >> 8));
  out.push_back(static_cast<int8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void appendInt(std::vector<int8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<int8_t>(u >> shift));
}

// Minimal big-endian cursor over the key message; fails softly so the caller can keep the key.
struct Cursor {
  std::span<const int8_t> data;
  size_t pos = 0;
  // Only asks whether n bytes remain; u8() advances without checking, so every read needs a take()
  // first. The subtraction relies on pos never passing the end.
  bool take(size_t n) { return data.size() - pos >= n; }
  uint8_t u8() { return static_cast<uint8_t>(data[pos++]); }
};

}  // namespace

bool isLongForm(int8_t command) {
  switch (command) {
    case -87: case -74: case -67: case -66: case -32: case 11: case 12: case 66:
      return true;
    default:
      return false;
  }
}

// A client sending one of the listed commands still uses the 2-byte length, so both ends must pass
// the same direction.
bool usesLongForm(int8_t command, Direction direction) {
  return direction == Direction::ToClient && isLongForm(command);
}

int decodeLongLength(int8_t b1, int8_t b2, int8_t b3) {
  return (b1 + 128) + (b2 + 128) * 256 + (b3 + 128) * 65536;
}

// 300 is 0x00012C, so the bytes are 44 - 128 = -84, 1 - 128 = -127 and 0 - 128 = -128;
// decodeLongLength adds the 128 back and gets 44 + 256 + 0.
void encodeLongLength(int length, int8_t out[3]) {
  out[0] = static_cast<int8_t>((length & 0xFF) - 128);
  out[1] = static_cast<int8_t>(((length >> 8) & 0xFF) - 128);
  out[2] = static_cast<int8_t>(((length >> 16) & 0xFF) - 128);
}

namespace {

// The command and length bytes of a frame (unscrambled); returns how many were written.
size_t frameHeader(int8_t command, size_t payloadSize, Direction direction, int8_t out[4]) {
  const bool longForm = usesLongForm(command, direction);
  // The long limit, 16777215, is the largest value three bytes hold, one below MAX_PACKET_LENGTH.
  const size_t limit = longForm ? 0xFFFFFF : MAX_NORMAL_LENGTH;
  if (payloadSize > limit) {
    throw FrameError("payload of " + std::to_string(payloadSize) + " bytes for command " +
                     std::to_string(command) + " exceeds the frame limit of " +
                     std::to_string(limit));
  }
  const int length = static_cast<int>(payloadSize);
  out[0] = command;
  if (longForm) {
    encodeLongLength(length, out + 1);
    return 4;
  }
  // High byte first, each cast keeping the low 8 bits: 300 becomes 1, 44.
  out[1] = static_cast<int8_t>(length >> 8);
  out[2] = static_cast<int8_t>(length);
  return 3;
}

}  // namespace

std::vector<int8_t> encodeFrame(int8_t command, std::span<const int8_t> payload, Scrambler& scr,
                                Direction direction) {
  int8_t header[4];
  // Throws before anything is scrambled, so a refused payload leaves the write cursor in step with
  // the receiver.
  const size_t headerSize = frameHeader(command, payload.size(), direction, header);
  std::vector<int8_t> frame;
  frame.reserve(payload.size() + headerSize);
  frame.insert(frame.end(), header, header + headerSize);
  frame.insert(frame.end(), payload.begin(), payload.end());
  scr.writeKey(frame);
  return frame;
}

void appendFrame(std::vector<uint8_t>& out, int8_t command, std::span<const int8_t> payload, Scrambler& scr,
                 Direction direction) {
  int8_t header[4];
  const size_t headerSize = frameHeader(command, payload.size(), direction, header);
  // Marks where this frame begins: earlier bytes in out may be frames already scrambled, and a
  // second pass would garble them.
  const size_t start = out.size();
  out.insert(out.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + headerSize);
  out.insert(out.end(), reinterpret_cast<const uint8_t*>(payload.data()),
             reinterpret_cast<const uint8_t*>(payload.data()) + payload.size());
  scr.writeKey(std::span(reinterpret_cast<int8_t*>(out.data() + start), out.size() - start));
}

std::vector<int8_t> encodeKeyMessage(const KeyMessage& message) {
  // 127 is the largest count that stays positive in the signed length byte that parseKeyMessage
  // reads.
  if (message.key.empty() || message.key.size() > Scrambler::MAX_KEY_LENGTH) {
    throw FrameError("key message needs 1 to 127 key bytes");
  }
  std::vector<int8_t> out;
  out.reserve(1 + message.key.size() + 2 + message.IP2.size() + 4 + 1);
  out.push_back(static_cast<int8_t>(message.key.size()));
  out.insert(out.end(), message.key.begin(), message.key.end());
  appendString(out, message.IP2);
  appendInt(out, message.PORT2);
  out.push_back(message.isConnect2 ? 1 : 0);
  return out;
}

KeyMessage parseKeyMessage(std::span<const int8_t> payload) {
  Cursor in{payload};
  if (!in.take(1)) throw FrameError("key message without a key length");
  // Read as signed, so a length byte of 128 to 255 turns negative and is refused along with 0.
  const int n = static_cast<int8_t>(in.u8());
  if (n < 1) throw FrameError("key message announces a key of " + std::to_string(n) + " bytes");
  if (!in.take(static_cast<size_t>(n))) throw FrameError("key message cut short inside the key");
  KeyMessage message;
  message.key.assign(payload.begin() + 1, payload.begin() + 1 + n);
  in.pos += static_cast<size_t>(n);

  // From here on a short payload is no error: the key is returned alone and hasSecondServer stays
  // false.
  if (!in.take(2)) return message;
  const int textLength = static_cast<int16_t>((in.u8() << 8) | in.u8());
  // The 5 covers four port bytes and one flag byte. Checking them with the text means the
  // second-server fields are filled all together or not at all.
  if (textLength < 0 || !in.take(static_cast<size_t>(textLength) + 5)) return message;
  message.IP2.assign(reinterpret_cast<const char*>(payload.data() + in.pos),
                     static_cast<size_t>(textLength));
  in.pos += static_cast<size_t>(textLength);
  // Gathered unsigned so that shifting into the top bit is well defined; the cast then restores a
  // negative value.
  uint32_t port = 0;
  for (int i = 0; i < 4; ++i) port = (port << 8) | in.u8();
  message.PORT2 = static_cast<int32_t>(port);
  message.isConnect2 = static_cast<int8_t>(in.u8()) != 0;
  message.hasSecondServer = true;
  return message;
}

}  // namespace kvo

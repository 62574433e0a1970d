#pragma once
// The game's wire framing, as pure code over bytes (no I/O), shared by the client sessions
// and the local server.
//
// A frame is command (1 byte), payload length, payload. The normal form has a 2-byte
// unsigned big-endian length; messages the server sends with a long-form command
// (isLongForm) carry a 3-byte length instead, least significant byte first, each byte
// offset by 128. Once the key is set every byte of a frame is scrambled (Scrambler).
//
// Key exchange (cmd::GET_KEY):
//   client -> server   command -27, empty payload, unscrambled: the three bytes -27 0 0
//   server -> client   command -27 unscrambled, payload encodeKeyMessage(...)
//   both sides         scrambler.setKey(chainKey(the key bytes as sent)); from the next
//                      byte on both directions are scrambled.
//
// Client side: encodeFrame(cmd, payload, scr, Direction::ToServer) for sending, and a
// FrameDecoder(Direction::ToClient, scr) for receiving.
// Server side: encodeFrame(cmd, payload, scr, Direction::ToClient) for sending (the long
// form is picked by command), and a FrameDecoder(Direction::ToServer, scr) for receiving.
// Send the key message with the scrambler still unkeyed, then install the key.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "wire/Commands.h"
#include "wire/Scrambler.h"

namespace kvo {

// Upper bound of a payload.
inline constexpr int MAX_PACKET_LENGTH = 16777216;
// Largest payload of a normal-form frame.
inline constexpr int MAX_NORMAL_LENGTH = 65535;

// Which way the bytes travel; only frames to the client may use the long form.
enum class Direction { ToServer, ToClient };

// A stream that cannot be framed: the connection has to end.
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Frame {
  int8_t command = 0;
  std::vector<int8_t> payload;
};

// Commands whose frames to the client carry the 3-byte length.
bool isLongForm(int8_t command);
// True when a frame of this command travelling this way uses the long form.
bool usesLongForm(int8_t command, Direction direction);

// Bytes of one frame, scrambled through scr's write cursor when it has a key.
// Throws FrameError when the payload does not fit the frame's length field.
std::vector<int8_t> encodeFrame(int8_t command, std::span<const int8_t> payload, Scrambler& scr,
                                Direction direction);
// The same bytes appended to out, for a sender that gathers several frames into one write.
void appendFrame(std::vector<uint8_t>& out, int8_t command, std::span<const int8_t> payload, Scrambler& scr,
                 Direction direction);

// Long-form length bytes (after unscrambling) to the length, and back.
int decodeLongLength(int8_t b1, int8_t b2, int8_t b3);
void encodeLongLength(int length, int8_t out[3]);

// Payload of the key message: key length, key bytes as sent, IP2, PORT2, flag.
struct KeyMessage {
  std::vector<int8_t> key;  // as sent; chainKey gives the key in use
  std::string IP2;
  int32_t PORT2 = 0;
  bool isConnect2 = false;
  // False when the payload ended or was garbled after the key bytes: the key is usable,
  // the second-server fields are not.
  bool hasSecondServer = false;
};
std::vector<int8_t> encodeKeyMessage(const KeyMessage& message);
// Throws FrameError when the key itself is missing, empty or cut short.
KeyMessage parseKeyMessage(std::span<const int8_t> payload);

}  // namespace kvo

#pragma once
// Incremental frame reader: fed bytes as they arrive, it yields whole frames. The payload
// grows only with the bytes actually received, so a peer that announces a huge length and
// sends little costs little. Bytes are unscrambled as they are consumed, one frame at a
// time: a key installed after next() returned the key message applies to every byte that
// follows it, even to bytes fed in the same chunk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wire/Framing.h"
#include "wire/Scrambler.h"

namespace kvo {

class FrameDecoder {
 public:
  // direction: which way the decoded bytes travel (Direction::ToClient on the client).
  // maxLength: largest payload accepted; a longer announced length is a FrameError.
  FrameDecoder(Direction direction, Scrambler& scrambler, int maxLength = MAX_PACKET_LENGTH);

  void feed(std::span<const int8_t> bytes);
  void feed(const uint8_t* data, size_t size);

  // The next whole frame, or nothing until more bytes are fed. Throws FrameError.
  std::optional<Frame> next();

  // Bytes still missing from the part of the frame being read: a blocking reader asks for
  // exactly this many (capped), so it never reads past the end of a frame.
  size_t bytesWanted() const;
  // Bytes fed and not yet consumed.
  size_t buffered() const { return raw_.size() - pos_; }
  // Forgets the frame in progress and every buffered byte.
  void reset();

 private:
  enum class Stage { Command, Length, Payload };

  bool readHeaderByte(int8_t& out);
  void startPayload();
  void compact();

  Direction direction_;
  Scrambler& scrambler_;
  int maxLength_;

  std::vector<int8_t> raw_;
  size_t pos_ = 0;

  Stage stage_ = Stage::Command;
  int8_t command_ = 0;
  int8_t lengthBytes_[3] = {0, 0, 0};
  int lengthSize_ = 2;
  int lengthGot_ = 0;
  size_t length_ = 0;
  std::vector<int8_t> payload_;
};

}  // namespace kvo

/*
 * Rebuilds frames from chunks of any size with a three-stage machine: command, length, payload.
 * feed() only stores bytes; next() consumes and unscrambles them, and keeps partial progress in
 * members so that a later call resumes where the input ran out. The scrambler is held by reference
 * and its position moves with the bytes, so each byte must pass through it once and in order.
 */
#include "wire/FrameDecoder.h"

#include <algorithm>
#include <string>

namespace kvo {
namespace {
// Payload storage reserved up front at most; the rest grows with what arrives.
constexpr size_t RESERVE_CAP = 64 * 1024;
}  // namespace

FrameDecoder::FrameDecoder(Direction direction, Scrambler& scrambler, int maxLength)
    : direction_(direction), scrambler_(scrambler), maxLength_(maxLength) {}

void FrameDecoder::feed(std::span<const int8_t> bytes) {
  compact();
  raw_.insert(raw_.end(), bytes.begin(), bytes.end());
}

void FrameDecoder::feed(const uint8_t* data, size_t size) {
  feed(std::span<const int8_t>(reinterpret_cast<const int8_t*>(data), size));
}

void FrameDecoder::compact() {
  if (pos_ == 0) return;
  if (pos_ == raw_.size()) {
    raw_.clear();
  } else {
    raw_.erase(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(pos_));
  }
  pos_ = 0;
}

bool FrameDecoder::readHeaderByte(int8_t& out) {
  if (pos_ >= raw_.size()) return false;
  // Taking a byte advances pos_ and passes it through the scrambler, so it cannot be read again;
  // when nothing is buffered, out is left untouched.
  out = scrambler_.readKey(raw_[pos_++]);
  return true;
}

void FrameDecoder::startPayload() {
  // In the normal form, bytes 1 and 44 give 256 + 44 = 300. The unsigned casts keep a byte such as
  // -56 counting as 200.
  const int length = lengthSize_ == 3
                         ? decodeLongLength(lengthBytes_[0], lengthBytes_[1], lengthBytes_[2])
                         : (static_cast<uint8_t>(lengthBytes_[0]) << 8) |
                               static_cast<uint8_t>(lengthBytes_[1]);
  // On a throw the stage stays Length with all length bytes present, so further next() calls throw
  // again until reset().
  if (length > maxLength_) {
    throw FrameError("frame of command " + std::to_string(command_) + " announces " +
                     std::to_string(length) + " bytes, more than the limit of " +
                     std::to_string(maxLength_));
  }
  length_ = static_cast<size_t>(length);
  payload_.clear();
  payload_.reserve(std::min(length_, RESERVE_CAP));
  stage_ = Stage::Payload;
}

std::optional<Frame> FrameDecoder::next() {
  for (;;) {
    switch (stage_) {
      case Stage::Command:
        if (!readHeaderByte(command_)) return std::nullopt;
        lengthSize_ = usesLongForm(command_, direction_) ? 3 : 2;
        lengthGot_ = 0;
        stage_ = Stage::Length;
        break;
      case Stage::Length:
        while (lengthGot_ < lengthSize_) {
          if (!readHeaderByte(lengthBytes_[lengthGot_])) return std::nullopt;
          ++lengthGot_;
        }
        startPayload();
        break;
      case Stage::Payload: {
        // Takes no more than this frame needs: with length_ 10, 4 bytes held and 9 buffered, 6 are
        // taken and 3 stay for the next frame.
        const size_t take = std::min(length_ - payload_.size(), raw_.size() - pos_);
        const size_t start = payload_.size();
        payload_.insert(payload_.end(), raw_.begin() + static_cast<std::ptrdiff_t>(pos_),
                        raw_.begin() + static_cast<std::ptrdiff_t>(pos_ + take));
        pos_ += take;
        // Only the newly added tail is unscrambled; the bytes before start were done by earlier
        // calls.
        scrambler_.readKey(std::span<int8_t>(payload_).subspan(start));
        // A zero length passes at once and yields a frame with an empty payload.
        if (payload_.size() < length_) return std::nullopt;
        stage_ = Stage::Command;
        Frame frame{command_, std::move(payload_)};
        payload_ = {};
        return frame;
      }
    }
  }
}

// Buffered bytes are not subtracted, so call this after next() has returned nothing; the result is
// then at least 1.
size_t FrameDecoder::bytesWanted() const {
  switch (stage_) {
    case Stage::Command:
      return 1;
    case Stage::Length:
      return static_cast<size_t>(lengthSize_ - lengthGot_);
    case Stage::Payload:
      return length_ - payload_.size();
  }
  return 1;
}

// The scrambler is not touched: its key and cursors stay as they were.
void FrameDecoder::reset() {
  raw_.clear();
  pos_ = 0;
  stage_ = Stage::Command;
  lengthGot_ = 0;
  length_ = 0;
  payload_ = {};
}

}  // namespace kvo

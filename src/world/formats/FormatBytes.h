#pragma once
// Bounded big-endian byte cursors for the packaged data formats (map grids, tile sets, game
// data tables). Every read checks the bytes that remain and fails with a FormatError that
// names the format and the offset, so a damaged file or payload never reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvo::formats {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

class ByteSink {
 public:
  void u8(int v) { out_.push_back(static_cast<uint8_t>(v)); }
  void i16(int v);
  void i32(int32_t v);
  // 16-bit byte count then UTF-8; throws FormatError when longer than 32767 bytes.
  void utf(std::string_view text);
  void bytes(std::span<const uint8_t> data) { out_.insert(out_.end(), data.begin(), data.end()); }
  const Bytes& data() const { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

class ByteSource {
 public:
  // what: the format's name, used in error texts.
  ByteSource(std::span<const uint8_t> data, std::string_view what) : data_(data), what_(what) {}

  uint8_t u8();
  int8_t i8() { return static_cast<int8_t>(u8()); }
  int16_t i16();
  int32_t i32();
  std::string utf();
  std::span<const uint8_t> bytes(size_t n);
  // A count read from the data, refused when negative or when even records of minSize
  // bytes each could not fit in what remains.
  size_t count(int value, size_t minSize);

  size_t remaining() const { return data_.size() - pos_; }
  size_t position() const { return pos_; }
  // Fails when bytes are left over: a well-formed file ends exactly with its last record.
  void expectEnd() const;
  [[noreturn]] void fail(const std::string& why) const;

 private:
  void need(size_t n) const;
  std::span<const uint8_t> data_;
  std::string what_;
  size_t pos_ = 0;
};

}  // namespace kvo::formats

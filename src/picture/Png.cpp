/*
 * Builds a PNG in one buffer: the signature, then the header, image data and end chunks. encodePng
 * checks the size and the pixel count first, imageData turns the rows into one zlib stream, and
 * appendPngChunk frames each part. readPngSize reads only the fixed start of a file and does not
 * verify the header's checksum.
 */
#include "picture/Png.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace kvo::picture {

namespace {

constexpr uint8_t BIT_DEPTH = 8, COLOUR_RGBA = 6, FILTER_NONE = 0;
constexpr uint32_t IHDR_LENGTH = 13;

// Most significant byte first, as PNG wants it: 258 is written as 0, 0, 1, 2.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t getU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The rows, each behind its filter byte, deflated.
std::vector<uint8_t> imageData(int width, int height, std::span<const uint8_t> rgba) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> raw;
  raw.reserve((stride + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(FILTER_NONE);
    const auto row = rgba.subspan(static_cast<size_t>(y) * stride, stride);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // size goes in as the room available and comes back as the bytes written, so the buffer starts
  // at zlib's worst case and is cut afterwards.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  const int rc = compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
  if (rc != Z_OK) throw std::runtime_error("PNG: deflate failed (zlib " + std::to_string(rc) + ")");
  packed.resize(size);
  return packed;
}

}  // namespace

void appendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  putU32(out, static_cast<uint32_t>(data.size()));
  // The checksum leaves out the length, so its start is noted after the length is written. It is
  // an index because the inserts may move the buffer.
  const size_t typeAt = out.size();
  // Four characters only; the literal's closing zero is not part of the chunk.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  putU32(out, static_cast<uint32_t>(crc));
}

std::optional<PngSize> readPngSize(std::span<const uint8_t> bytes) {
  constexpr size_t sizeEnd = PNG_SIGNATURE.size() + 4 + 4 + 8;  // signature, length, type, width, height
  if (bytes.size() < sizeEnd || !std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), bytes.begin())) {
    return std::nullopt;
  }
  const uint8_t* chunk = bytes.data() + PNG_SIGNATURE.size();
  // Within the chunk the length is at 0, the type at 4, the width at 8 and the height at 12.
  if (getU32(chunk) != IHDR_LENGTH || !std::equal(chunk + 4, chunk + 8, "IHDR")) return std::nullopt;
  return PngSize{getU32(chunk + 8), getU32(chunk + 12)};
}

std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba) {
  // Four bytes a pixel and one filter byte a row must fit zlib's 32-bit sizes.
  constexpr int64_t MAX_BYTES = std::numeric_limits<uInt>::max() / 2;
  // Counted in 64 bits: 40000 x 40000 comes to 6,400,040,000 bytes, which would overflow an int
  // and is refused here.
  if (width <= 0 || height <= 0 || (static_cast<int64_t>(width) * 4 + 1) * height > MAX_BYTES)
    throw std::invalid_argument("PNG: a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    throw std::invalid_argument("PNG: " + std::to_string(rgba.size()) + " bytes of pixels for " + std::to_string(width) +
                                "x" + std::to_string(height));
  std::vector<uint8_t> out(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
  std::vector<uint8_t> header;
  putU32(header, static_cast<uint32_t>(width));
  putU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {BIT_DEPTH, COLOUR_RGBA, 0, 0, 0});  // deflate, adaptive filtering, no interlace
  // PNG requires IHDR first and IEND last.
  appendPngChunk(out, "IHDR", header);
  appendPngChunk(out, "IDAT", imageData(width, height, rgba));
  appendPngChunk(out, "IEND", {});
  return out;
}

}  // namespace kvo::picture

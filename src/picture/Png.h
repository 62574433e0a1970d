#pragma once
// An in-memory PNG encoder: 8-bit RGBA, no interlacing, every row unfiltered and the image
// data deflated with zlib. Readers that take any PNG (SDL_image, browsers) decode it.
// Also the size a PNG declares in its header, read before anything is decoded.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvo::picture {

inline constexpr std::array<uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Appends one chunk: the data's length, the type, the data and the CRC of type and data.
void appendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data);

struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The width and height of the IHDR chunk that follows the signature; none when the bytes do
// not start that way. A picture too large to hold is refused for the price of 24 bytes.
std::optional<PngSize> readPngSize(std::span<const uint8_t> bytes);

// width x height pixels, rgba row after row (4 bytes a pixel). Throws std::invalid_argument
// for a size of 0, a size beyond what the format holds or pixels that do not fill the size,
// std::runtime_error when zlib fails.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba);

}  // namespace kvo::picture

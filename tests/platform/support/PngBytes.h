#pragma once
// PNG files in memory for the picture tests: real ones, and headers that declare a size
// their few bytes could never hold.
#include <cstdint>
#include <vector>

namespace kvo::test {

// A w x h picture of one colour (0xRRGGBBAA).
std::vector<uint8_t> encodePng(int width, int height, uint32_t rgba = 0x3080C0FF);

// Signature, an IHDR of width x height (8-bit RGBA), a few bytes of image data and the end
// chunk, every chunk with its CRC: what a hostile server sends to make a client allocate.
std::vector<uint8_t> pngDeclaring(uint32_t width, uint32_t height);

}  // namespace kvo::test

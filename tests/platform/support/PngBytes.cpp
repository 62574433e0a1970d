/*
 * Builds PNG files in memory, either complete pictures of one colour or small files whose header
 * declares a size of the caller's choice.
 */
#include "platform/support/PngBytes.h"

#include "picture/Png.h"

namespace kvo::test {
namespace {

// Appends the highest byte first, as PNG stores its integers: 0x01020304 becomes 01 02 03 04.
void be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, uint32_t rgba) {
  // The factors are widened before they are multiplied, so the product is not limited to the range
  // of int.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = static_cast<uint8_t>(rgba >> 24);
    pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
    pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
    pixels[i + 3] = static_cast<uint8_t>(rgba);
  }
  return picture::encodePng(width, height, pixels);
}

// The declared size goes into the header alone and nothing here is allocated from it, so even the
// largest values cost only a few bytes.
std::vector<uint8_t> pngDeclaring(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png(picture::PNG_SIGNATURE.begin(), picture::PNG_SIGNATURE.end());
  std::vector<uint8_t> ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filtering, no interlace
  picture::appendPngChunk(png, "IHDR", ihdr);
  picture::appendPngChunk(png, "IDAT", std::vector<uint8_t>{0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  picture::appendPngChunk(png, "IEND", {});
  return png;
}

}  // namespace kvo::test

// Pictures a server sends are decoded by Image::createImage: its size comes from the PNG
// header and is checked before anything is decoded. Half the inputs are taken as they are;
// the other half become a well-formed header (size, depth and colour from the input) over
// the rest of the input as image data, so the decoder itself runs on hostile bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "picture/Png.h"

namespace {

void be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The valid (bit depth, colour type) pairs of PNG.
constexpr uint8_t FORMATS[][2] = {{1, 0}, {2, 0}, {4, 0}, {8, 0}, {16, 0}, {8, 2}, {16, 2}, {1, 3}, {2, 3},
                                  {4, 3}, {8, 3}, {8, 4}, {16, 4}, {8, 6}, {16, 6}};

std::vector<uint8_t> framedPng(const uint8_t* data, size_t size) {
  std::vector<uint8_t> png(kvo::picture::PNG_SIGNATURE.begin(), kvo::picture::PNG_SIGNATURE.end());
  // Sides up to 8191: about half within the limits, the rest refused.
  const uint32_t w = ((uint32_t{data[1]} << 8) | data[2]) & 0x1FFF;
  const uint32_t h = ((uint32_t{data[3]} << 8) | data[4]) & 0x1FFF;
  const uint8_t* format = FORMATS[data[5] % (sizeof FORMATS / sizeof FORMATS[0])];
  std::vector<uint8_t> ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr.insert(ihdr.end(), {format[0], format[1], 0, 0, static_cast<uint8_t>(data[6] & 1)});
  kvo::picture::appendPngChunk(png, "IHDR", ihdr);
  kvo::picture::appendPngChunk(png, "IDAT", std::span<const uint8_t>(data + 7, size - 7));
  kvo::picture::appendPngChunk(png, "IEND", {});
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes =
      size > 7 && (data[0] & 1) ? framedPng(data, size) : std::vector<uint8_t>(data, data + size);
  std::string error;
  const std::optional<kvo::Image> image = kvo::Image::createImage(bytes, &error);
  if (!image) return 0;
  const auto declared = kvo::picture::readPngSize(bytes);
  if (!declared) __builtin_trap();  // only PNGs are decoded
  const auto w = static_cast<uint32_t>(image->getWidth()), h = static_cast<uint32_t>(image->getHeight());
  if (w != declared->width || h != declared->height) __builtin_trap();
  if (w > kvo::Image::MAX_CANH || h > kvo::Image::MAX_CANH || uint64_t{w} * h > kvo::Image::MAX_DIEM_ANH) {
    __builtin_trap();
  }
  return 0;
}

// Pictures decoded from bytes a server sent: PNG only, and no larger than the limits, which
// are read from the header before anything is decoded.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Image.h"
#include "platform/support/PngBytes.h"

namespace kvo::test {
namespace {

// Builds a BMP in memory. The buffer has room for 4 bytes a pixel plus 1024 for headers, so 1088
// bytes for 4 x 4, and is then cut to what was written.
std::vector<uint8_t> bmp(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  std::vector<uint8_t> buffer(static_cast<size_t>(w * h * 4 + 1024));
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  // The 0 keeps the stream open, so that its position can be read below as the length of the file.
  SDL_SaveBMP_RW(s, rw, 0);
  buffer.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return buffer;
}

// The area limit is tested on both sides: 2048 x 2048 = 4194304 pixels is decoded, while one more
// row makes 4196352 and is refused. The longest side is tested the same way, with side and side +
// 1.
TEST(PictureFromBytes, OnlyPngsWithinTheLimitsAreDecoded) {
  const uint32_t side = Image::MAX_CANH;
  struct Case {
    const char* what;
    // A function, so the bytes of a case are made only when its turn comes.
    std::function<std::vector<uint8_t>()> bytes;
    int width;  // 0: refused
    const char* error;
  };
  const Case cases[] = {
      {"a small picture", [] { return encodePng(5, 3); }, 5, ""},
      {"the largest area", [] { return encodePng(2048, 2048); }, 2048, ""},
      {"the longest side", [=] { return encodePng(static_cast<int>(side), 1); }, static_cast<int>(side), ""},
      {"one pixel wider than a side may be", [=] { return pngDeclaring(side + 1, 1); }, 0, "refused"},
      {"one row more than the area", [] { return pngDeclaring(2048, 2049); }, 0, "refused"},
      {"20000 x 20000 in a few bytes", [] { return pngDeclaring(20000, 20000); }, 0, "picture of 20000x20000 refused"},
      {"no width", [] { return pngDeclaring(0, 5); }, 0, "refused"},
      {"the largest 32-bit size", [] { return pngDeclaring(0xFFFFFFFF, 0xFFFFFFFF); }, 0, "refused"},
      {"a BMP", [] { return bmp(4, 4); }, 0, "not a PNG picture"},
      {"the signature alone",
       [] {
         std::vector<uint8_t> png = encodePng(2, 2);
         // Eight bytes are just the PNG signature, with no header behind them to read a size from.
         png.resize(8);
         return png;
       },
       0, "not a PNG picture"},
      {"a header over damaged data", [] { return pngDeclaring(4, 4); }, 0, "cannot decode picture"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto image = Image::createImage(c.bytes(), &error);
    if (c.width == 0) {
      EXPECT_FALSE(image) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    } else {
      // ASSERT leaves the test here, as the next line uses the image.
      ASSERT_TRUE(image) << c.what << ": " << error;
      EXPECT_EQ(image->getWidth(), c.width) << c.what;
    }
  }
}

TEST(PictureFromBytes, DecodedPixelsAreThePicturesOwn) {
  // Four different bytes, so channels in the wrong order would show; (2, 1) is the last pixel of
  // the 3 x 2 picture.
  const auto image = Image::createImage(encodePng(3, 2, 0x11223344));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getHeight(), 2);
  EXPECT_EQ(image->getPixel(2, 1), 0x11223344u);
}

}  // namespace
}  // namespace kvo::test

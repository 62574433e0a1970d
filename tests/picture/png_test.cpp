// The in-memory PNG encoder, checked by an independent decoder (SDL_image over libpng): the
// pixels of a drawn picture come back exactly, transparency included.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "picture/Picture.h"
#include "picture/Png.h"

namespace kvo::picture {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

Decoded decode(const std::vector<uint8_t>& png) {
  SDL_RWops* in = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_LoadPNG_RW(in), &SDL_FreeSurface);
  // The surface is fully decoded and no longer needs the stream. Closing before the check frees it
  // on the throwing path too.
  SDL_RWclose(in);
  if (!loaded) throw std::runtime_error(std::string("not a PNG: ") + IMG_GetError());
  // RGBA32 means the bytes R, G, B, A in memory on either byte order, so the result compares
  // directly with the encoder's input.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
  Decoded d{rgba->w, rgba->h, {}};
  // Copied row by row because a surface's pitch may be larger than width * 4.
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    d.rgba.insert(d.rgba.end(), row, row + rgba->w * 4);
  }
  return d;
}

TEST(Png, ADrawnPictureDecodesToItsPixels) {
  Picture p(7, 3);  // odd sizes: rows of 28 pixels, no padding to hide behind
  p.fill(Rgba{10, 20, 30, 255});
  p.ellipse(1, 0, 4, 3, Rgba{200, 100, 50, 128});
  p.number(0, 0, 42, colourFor(5, 1));
  const Decoded d = decode(p.png());
  EXPECT_EQ(d.width, p.pixelWidth());
  EXPECT_EQ(d.height, p.pixelHeight());
  EXPECT_EQ(d.rgba, p.rgba());
}

TEST(Png, EveryByteValueSurvives) {
  std::vector<uint8_t> rgba(256 * 4);
  // Pixel k holds 29k + 7c in channel c, modulo 256. As 29 is odd, the 256 pixels take each
  // channel through all 256 values; pixel 1 is 29, 36, 43, 50.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 4);
  const Decoded d = decode(encodePng(16, 16, rgba));
  EXPECT_EQ(d.rgba, rgba);
}

TEST(Png, ImpossibleSizesAreRefused) {
  const std::vector<uint8_t> four(4);
  // The empty buffer fits a picture of no pixels, so only the zero width can be the reason to
  // refuse.
  EXPECT_THROW(encodePng(0, 1, {}), std::invalid_argument);
  EXPECT_THROW(encodePng(1, -1, four), std::invalid_argument);
  EXPECT_THROW(encodePng(2, 1, four), std::invalid_argument) << "pixels that do not fill the picture";
  // The size is 2^40 pixels, which would wrap to 0 if multiplied in 32 bits.
  EXPECT_THROW(encodePng(1 << 30, 1 << 10, four), std::invalid_argument);
}

}  // namespace
}  // namespace kvo::picture

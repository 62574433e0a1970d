/*
 * Builds pictures from files, PNG bytes, raw pixel values or other pictures, and reads single
 * pixels back. Whatever the source, the result is an RGBA32 surface under shared ownership, which
 * is what lets getPixel address four bytes per pixel directly. Failures give nullopt, and the two
 * decoding overloads also explain themselves in *error when it is given.
 */
#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "picture/Png.h"

namespace kvo {
namespace {

// The last owner frees the surface through SDL. Null from a failed SDL call becomes an empty
// pointer, which the callers test.
std::shared_ptr<SDL_Surface> own(SDL_Surface* s) {
  if (!s) return nullptr;
  return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}

// Converts any surface to RGBA32 (byte order R, G, B, A in memory).
std::shared_ptr<SDL_Surface> toRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  // Makes a new surface and leaves the source to the caller, who frees it whether or not the
  // conversion worked.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  return own(converted);
}

}  // namespace

std::optional<Image> Image::createImage(const std::filesystem::path& file, std::string* error) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    if (error) *error = "cannot read image " + file.string() + ": " + IMG_GetError();
    return std::nullopt;
  }
  auto rgba = toRgba(loaded);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = "cannot convert image " + file.string() + ": " + SDL_GetError();
    return std::nullopt;
  }
  return Image(std::move(rgba));
}

// Reads the size from the PNG header first, so an oversized picture is refused before memory for
// its pixels is allocated.
std::optional<Image> Image::createImage(const std::vector<uint8_t>& encoded,
                                       std::string* error) {
  // SDL takes the length as an int, so a larger buffer must be turned away before the cast below.
  if (encoded.empty() || encoded.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = "no picture bytes";
    return std::nullopt;
  }
  const std::optional<picture::PngSize> size = picture::readPngSize(encoded);
  if (!size) {
    if (error) *error = "not a PNG picture";
    return std::nullopt;
  }
  // The product is taken in 64 bits; in 32 bits 65536 x 65536 would wrap to 0 and pass the pixel
  // limit.
  if (size->width == 0 || size->height == 0 || size->width > MAX_CANH || size->height > MAX_CANH ||
      uint64_t{size->width} * size->height > MAX_DIEM_ANH) {
    if (error) {
      *error = "picture of " + std::to_string(size->width) + "x" + std::to_string(size->height) +
               " refused (at most " + std::to_string(MAX_CANH) + " a side, " +
               std::to_string(MAX_DIEM_ANH) + " pixels)";
    }
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
  // The 1 makes SDL_image close rw, also when decoding fails, so there is nothing to close here.
  SDL_Surface* loaded = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
  if (!loaded) {
    if (error) *error = std::string("cannot decode picture: ") + IMG_GetError();
    return std::nullopt;
  }
  // The limits above were checked against the header, so they hold for the decoded surface only if
  // both sizes agree.
  if (static_cast<uint32_t>(loaded->w) != size->width || static_cast<uint32_t>(loaded->h) != size->height) {
    SDL_FreeSurface(loaded);
    if (error) *error = "picture decoded to another size than its header says";
    return std::nullopt;
  }
  auto rgba = toRgba(loaded);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = std::string("cannot convert picture: ") + SDL_GetError();
    return std::nullopt;
  }
  return Image(std::move(rgba));
}

// Takes one value per pixel, row by row from the top, packed as 0xRRGGBBAA: 0x11223380 is stored
// as bytes 11, 22, 33, 80.
std::optional<Image> Image::createRGBImage(const std::vector<uint32_t>& rgba, int width,
                                           int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return std::nullopt;
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return std::nullopt;
  auto surface = own(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) return std::nullopt;
  SDL_LockSurface(surface.get());
  for (int y = 0; y < height; ++y) {
    // Rows are found by pitch, the surface's bytes per row, which may be more than width * 4.
    auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = rgba[static_cast<size_t>(y) * width + x];
      row[x * 4 + 0] = static_cast<uint8_t>(p >> 24);
      row[x * 4 + 1] = static_cast<uint8_t>(p >> 16);
      row[x * 4 + 2] = static_cast<uint8_t>(p >> 8);
      row[x * 4 + 3] = static_cast<uint8_t>(p);
    }
  }
  SDL_UnlockSurface(surface.get());
  return Image(std::move(surface));
}

std::optional<Image> Image::scaled(int width, int height) const {
  if (!surface_ || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    return std::nullopt;
  }
  auto target = own(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!target) return std::nullopt;
  // Without blending, the blit copies colour and alpha as they are; blending onto the new, fully
  // transparent surface would alter translucent pixels. The mode stays set on the source
  // afterwards.
  SDL_SetSurfaceBlendMode(surface_.get(), SDL_BLENDMODE_NONE);
  if (SDL_BlitScaled(surface_.get(), nullptr, target.get(), nullptr) != 0) return std::nullopt;
  return Image(std::move(target));
}

int Image::getWidth() const { return surface_ ? surface_->w : 0; }

int Image::getHeight() const { return surface_ ? surface_->h : 0; }

// Packs the bytes back as createRGBImage takes them. Outside the picture, or without a surface,
// the result is 0, the same as a fully transparent black pixel.
uint32_t Image::getPixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* p = static_cast<const uint8_t*>(surface_->pixels) +
                  static_cast<size_t>(y) * surface_->pitch + static_cast<size_t>(x) * 4;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace kvo

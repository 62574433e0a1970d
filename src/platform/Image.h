#pragma once
// An RGBA picture. Copies share the same immutable pixels, so draw commands can hold
// a picture cheaply and safely after the caller dropped it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace kvo {

class Image {
 public:
  Image() = default;  // an empty picture (0 × 0)

  // Loads a PNG (or any format SDL_image reads); none, with the reason in *error, on failure.
  static std::optional<Image> createImage(const std::filesystem::path& file,
                                          std::string* error = nullptr);
  // Largest picture taken from a server, checked in the PNG header before decoding: the
  // game's pictures are small, and a few bytes can declare gigabytes of pixels.
  static constexpr uint32_t MAX_CANH = 4096;                    // pixels a side
  static constexpr uint64_t MAX_DIEM_ANH = uint64_t{2048} * 2048;  // pixels in all

  // Decodes a PNG held in memory (a picture received from the server); none, with the
  // reason in *error, for other bytes, a damaged PNG or one larger than the limits above.
  static std::optional<Image> createImage(const std::vector<uint8_t>& encoded,
                                          std::string* error = nullptr);
  // From RGBA pixels, row by row, 0xRRGGBBAA each; none when the size does not match.
  static std::optional<Image> createRGBImage(const std::vector<uint32_t>& rgba, int width,
                                             int height);
  // A copy resized to width × height (smooth scaling); none for a non-positive size.
  std::optional<Image> scaled(int width, int height) const;

  int getWidth() const;
  int getHeight() const;
  bool empty() const { return !surface_; }
  // Pixel at (x, y) as 0xRRGGBBAA; 0 outside the picture.
  uint32_t getPixel(int x, int y) const;

  // Backend access: the pixels as an RGBA32 surface (never modified); null when empty.
  SDL_Surface* surface() const { return surface_.get(); }
  // Identity of the pixels, for texture caches.
  const void* id() const { return surface_.get(); }
  std::weak_ptr<SDL_Surface> weak() const { return surface_; }
  // The same pixels (not merely equal ones).
  bool operator==(const Image& other) const { return surface_ == other.surface_; }

 private:
  explicit Image(std::shared_ptr<SDL_Surface> surface) : surface_(std::move(surface)) {}
  std::shared_ptr<SDL_Surface> surface_;
};

}  // namespace kvo

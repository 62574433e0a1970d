#pragma once
// An in-memory PNG encoder: 8-bit RGBA, no interlacing, every row unfiltered and the image
// data deflated with zlib. Readers that take any PNG (SDL_image, browsers) decode it.
#include <cstdint>
#include <span>
#include <vector>

namespace kvo::picture {

// width x height pixels, rgba row after row (4 bytes a pixel). Throws std::invalid_argument
// for a size of 0, a size beyond what the format holds or pixels that do not fill the size,
// std::runtime_error when zlib fails.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba);

}  // namespace kvo::picture

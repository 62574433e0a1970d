/*
 * Shapes come in canvas units and end in pixel(), which alone writes the buffer after construction
 * and drops what lies outside it, so a shape may hang over the edge. Numbers are made of digits
 * and digits of one-unit rectangles. A write replaces the old pixel, alpha included; nothing is
 * blended.
 */
#include "picture/Picture.h"

#include <string>

#include "picture/Png.h"

namespace kvo::picture {

Picture::Picture(int width, int height)
    : w_(width), h_(height), rgba_(static_cast<size_t>(width * SCALE * height * SCALE * 4), 0) {}

void Picture::pixel(int px, int py, Rgba c) {
  if (px < 0 || py < 0 || px >= w_ * SCALE || py >= h_ * SCALE) return;
  auto* p = &rgba_[static_cast<size_t>((py * w_ * SCALE + px) * 4)];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Picture::rect(int x, int y, int w, int h, Rgba c) {
  for (int py = y * SCALE; py < (y + h) * SCALE; ++py)
    for (int px = x * SCALE; px < (x + w) * SCALE; ++px) pixel(px, py, c);
}

void Picture::ellipse(int x, int y, int w, int h, Rgba c) {
  const double rx = w * SCALE / 2.0, ry = h * SCALE / 2.0;
  const double cx = x * SCALE + rx, cy = y * SCALE + ry;
  for (int py = y * SCALE; py < (y + h) * SCALE; ++py)
    for (int px = x * SCALE; px < (x + w) * SCALE; ++px) {
      // Tests the pixel's centre, hence the 0.5. A 1x1 ellipse has a radius of 2 pixels; its
      // corner pixels give 0.5625 + 0.5625 = 1.125 and stay empty.
      const double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) pixel(px, py, c);
    }
}

void Picture::frame(int x, int y, int w, int h, Rgba c) {
  rect(x, y, w, 1, c);
  rect(x, y + h - 1, w, 1, c);
  rect(x, y, 1, h, c);
  rect(x + w - 1, y, 1, h, c);
}

void Picture::digit(int x, int y, int d, Rgba c) {
  // Rows of a 3x5 figure, three bits each, most significant bit on the left.
  static constexpr int glyphs[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                        {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                        {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
  // Row value 6 is 110 in binary: 4 >> col hits it for columns 0 and 1.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      if (glyphs[d % 10][row] & (4 >> col)) rect(x + col, y + row, 1, 1, c);
}

void Picture::number(int x, int y, int value, Rgba c) {
  // The sign is dropped, so -42 is drawn as 42. Digits step by 4 units, 3 of figure and 1 of gap.
  const std::string text = std::to_string(value < 0 ? -value : value);
  for (size_t i = 0; i < text.size(); ++i) digit(x + static_cast<int>(i) * 4, y, text[i] - '0', c);
}

std::vector<uint8_t> Picture::png() const { return encodePng(pixelWidth(), pixelHeight(), rgba_); }

Rgba colourFor(int id, int salt) {
  // Unsigned arithmetic wraps. Channels stay within 64 to 223; id 0 with salt 0 gives 64 for all
  // three.
  const uint32_t h = static_cast<uint32_t>(id * 2654435761u + static_cast<uint32_t>(salt) * 40503u);
  return Rgba{static_cast<uint8_t>(64 + (h >> 8) % 160), static_cast<uint8_t>(64 + (h >> 16) % 160),
              static_cast<uint8_t>(64 + (h >> 24) % 160), 255};
}

}  // namespace kvo::picture

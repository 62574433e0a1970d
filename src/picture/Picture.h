#pragma once
// A small RGBA canvas drawn at "x4" scale (4 pixels per canvas unit) and encoded as PNG in
// memory: the asset generator's placeholder pictures, and pictures the server makes for its
// players. No dependency but zlib, so the server can draw without the client's engine.
#include <cstdint>
#include <vector>

namespace kvo::picture {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Picture {
 public:
  static constexpr int SCALE = 4;

  // Size in canvas units; the picture holds SCALE times as many pixels each way.
  Picture(int width, int height);

  int width() const { return w_; }
  int height() const { return h_; }
  // Shapes in canvas units.
  void fill(Rgba c) { rect(0, 0, w_, h_, c); }
  void rect(int x, int y, int w, int h, Rgba c);
  void ellipse(int x, int y, int w, int h, Rgba c);
  void frame(int x, int y, int w, int h, Rgba c);
  // A digit drawn as a 3x5 block figure at (x, y), each block one canvas unit.
  void digit(int x, int y, int d, Rgba c);
  void number(int x, int y, int value, Rgba c);

  // One pixel, in pixels rather than canvas units (fine detail such as noise); nothing outside
  // the picture.
  void pixel(int px, int py, Rgba c);
  // Pixels per row and column (SCALE times the canvas size).
  int pixelWidth() const { return w_ * SCALE; }
  int pixelHeight() const { return h_ * SCALE; }
  // Row after row, 4 bytes per pixel (red, green, blue, alpha).
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  // The picture as a PNG file (encodePng).
  std::vector<uint8_t> png() const;

 private:
  int w_, h_;
  std::vector<uint8_t> rgba_;
};

// A stable colour for an id, different for neighbouring ids.
Rgba colourFor(int id, int salt);

}  // namespace kvo::picture

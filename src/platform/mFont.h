#pragma once
// A text style (size, weight, colour) that measures and draws UTF-8 text in canvas units.
// Measuring goes through the engine's FontLibrary, so it works headless too.
#include <cstdint>
#include <string_view>

namespace kvo {

class FontLibrary;
class mGraphics;

class mFont {
 public:
  // Horizontal alignment of drawString.
  static constexpr int LEFT = 0, RIGHT = 1, CENTER = 2;

  mFont(FontLibrary& fonts, int size, uint32_t rgb, bool bold = false)
      : fonts_(&fonts), size_(size), rgb_(rgb & 0xFFFFFF), bold_(bold) {}

  int getWidth(std::string_view text) const;  // canvas units
  int getHeight() const;                       // line height, canvas units
  // Draws text with its top at y, aligned on x.
  void drawString(mGraphics& g, std::string_view text, int x, int y, int align) const;

  int size() const { return size_; }
  bool bold() const { return bold_; }
  uint32_t color() const { return rgb_; }

 private:
  FontLibrary* fonts_;
  int size_;
  uint32_t rgb_;
  bool bold_;
};

}  // namespace kvo

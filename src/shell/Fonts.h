/*
 * Binds named text styles to a FontLibrary, each with its size and colour fixed at construction,
 * so drawing code picks a style and passes no colour.
 */
#pragma once
// The text styles of one variant's interface (sizes in canvas units).
#include "platform/mFont.h"

namespace kvo {

class FontLibrary;

struct Fonts {
  explicit Fonts(FontLibrary& lib)
      : tahoma_8b(lib, 8, 0xFFFFFF, true),
        tahoma_7b_dark(lib, 7, 0x3A2408, true),
        tahoma_7b_white(lib, 7, 0xFFFFFF, true),
        tahoma_7b_blue(lib, 7, 0x1E50C8, true),
        tahoma_7b_yellow(lib, 7, 0xFFE000, true),
        tahoma_7b_green(lib, 7, 0x30A030, true),
        tahoma_7(lib, 7, 0x3A2408),
        tahoma_7_white(lib, 7, 0xFFFFFF),
        tahoma_7_red(lib, 7, 0xFF3030),
        tahoma_7_yellow(lib, 7, 0xFFE000),
        tahoma_7_green(lib, 7, 0x30E030) {}

  mFont tahoma_8b;
  mFont tahoma_7b_dark;
  mFont tahoma_7b_white;
  mFont tahoma_7b_blue;
  mFont tahoma_7b_yellow;
  mFont tahoma_7b_green;
  mFont tahoma_7;
  mFont tahoma_7_white;
  mFont tahoma_7_red;
  mFont tahoma_7_yellow;
  // Its 0x30E030 is brighter than the 0x30A030 of tahoma_7b_green, so swapping the two changes the
  // shade as well as the style.
  mFont tahoma_7_green;
};

}  // namespace kvo

#pragma once
// The plain records mGraphics keeps. Coordinates are canvas units with the translation
// already applied; a backend multiplies them by the recording context's zoom level.
// Two equal commands draw the same pixels (pictures compare by identity).
#include <cstdint>
#include <string>
#include <variant>

#include "platform/Image.h"

namespace kvo {

// Anchors (combine one horizontal and one vertical) and region transforms.
namespace Anchor {
constexpr int HCENTER = 1, VCENTER = 2, LEFT = 4, RIGHT = 8, TOP = 16, BOTTOM = 32;
constexpr int TOP_LEFT = TOP | LEFT;
}  // namespace Anchor
namespace Transform {
constexpr int NONE = 0, MIRROR_ROT180 = 1, MIRROR = 2, ROT180 = 3, MIRROR_ROT270 = 4, ROT90 = 5,
              ROT270 = 6, MIRROR_ROT90 = 7;
}  // namespace Transform

// Colours are 0xRRGGBB with a separate alpha 0..255.
struct FillRect {
  int x, y, w, h; uint32_t rgb; uint8_t alpha;
  bool operator==(const FillRect&) const = default;
};
struct DrawRect {
  int x, y, w, h; uint32_t rgb; uint8_t alpha;
  bool operator==(const DrawRect&) const = default;
};
struct DrawLine {
  int x1, y1, x2, y2; uint32_t rgb; uint8_t alpha;
  bool operator==(const DrawLine&) const = default;
};
struct FillRoundRect {
  int x, y, w, h, arcW, arcH; uint32_t rgb; uint8_t alpha;
  bool operator==(const FillRoundRect&) const = default;
};
struct DrawRoundRect {
  int x, y, w, h, arcW, arcH; uint32_t rgb; uint8_t alpha;
  bool operator==(const DrawRoundRect&) const = default;
};
// Arcs in degrees, counter-clockwise from 3 o'clock, inside the box x, y, w, h.
struct FillArc {
  int x, y, w, h, startAngle, arcAngle; uint32_t rgb; uint8_t alpha;
  bool operator==(const FillArc&) const = default;
};
struct DrawArc {
  int x, y, w, h, startAngle, arcAngle; uint32_t rgb; uint8_t alpha;
  bool operator==(const DrawArc&) const = default;
};
// Text at a size in canvas units (the backend renders it at size × zoom pixels).
struct DrawString {
  std::string text; int x, y, anchor, size; bool bold; uint32_t rgb; uint8_t alpha;
  bool operator==(const DrawString&) const = default;
};
// A whole picture; its pixels are drawn 1:1 (pictures are made at the zoom level).
struct DrawImage {
  Image image; int x, y, anchor; uint8_t alpha;
  bool operator==(const DrawImage&) const = default;
};
// A region of a picture in canvas units (× zoom gives the picture's pixels), transformed.
struct DrawRegion {
  Image image; int srcX, srcY, srcW, srcH, transform, x, y, anchor; uint8_t alpha;
  bool operator==(const DrawRegion&) const = default;
};
// A picture stretched to w × h canvas units.
struct DrawImageScaled {
  Image image; int x, y, w, h; uint8_t alpha;
  bool operator==(const DrawImageScaled&) const = default;
};
struct SetClip {
  int x, y, w, h;
  bool operator==(const SetClip&) const = default;
};
struct ResetClip {
  bool operator==(const ResetClip&) const = default;
};

using DrawCommand = std::variant<FillRect, DrawRect, DrawLine, FillRoundRect, DrawRoundRect,
                                 FillArc, DrawArc, DrawString, DrawImage, DrawRegion,
                                 DrawImageScaled, SetClip, ResetClip>;

}  // namespace kvo

/*
 * Turns drawing calls into a list of commands that carry their own state. Positions get the
 * current translation, shapes the current colour with both alphas combined, and text and images
 * the general alpha alone, all fixed at the moment of recording, so later state changes leave
 * earlier commands as they were. Clips are commands too, so their place in the list matters.
 */
#include "platform/mGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace kvo {
namespace {

// Translated coordinate, saturated so hostile values never overflow.
int at(int v, int t) {
  // The sum is formed in 64 bits because signed int overflow is undefined; INT32_MAX + 10 gives
  // INT32_MAX.
  return static_cast<int>(std::clamp<int64_t>(int64_t{v} + t, INT32_MIN, INT32_MAX));
}

}  // namespace

void mGraphics::setColor(uint32_t rgb, float alpha) {
  rgb_ = rgb & 0xFFFFFF;
  // std::clamp would let NaN through to lround, which has no defined result for it, so NaN counts
  // as opaque. An alpha of 0.5 becomes 128.
  const float clamped = std::clamp(std::isnan(alpha) ? 1.0f : alpha, 0.0f, 1.0f);
  colorAlpha_ = static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

void mGraphics::record(DrawCommand command) {
  // Commands past the cap are dropped silently and not counted in dem_.
  if (commands_.size() >= MAX_COMMANDS) return;
  commands_.push_back(std::move(command));
  ++dem_;
}

void mGraphics::fillRect(int x, int y, int w, int h) {
  record(FillRect{at(x, tx_), at(y, ty_), w, h, rgb_, shapeAlpha()});
}

void mGraphics::drawRect(int x, int y, int w, int h) {
  record(DrawRect{at(x, tx_), at(y, ty_), w, h, rgb_, shapeAlpha()});
}

void mGraphics::drawLine(int x1, int y1, int x2, int y2) {
  record(DrawLine{at(x1, tx_), at(y1, ty_), at(x2, tx_), at(y2, ty_), rgb_, shapeAlpha()});
}

void mGraphics::fillRoundRect(int x, int y, int w, int h, int arcW, int arcH) {
  record(FillRoundRect{at(x, tx_), at(y, ty_), w, h, arcW, arcH, rgb_, shapeAlpha()});
}

void mGraphics::drawRoundRect(int x, int y, int w, int h, int arcW, int arcH) {
  record(DrawRoundRect{at(x, tx_), at(y, ty_), w, h, arcW, arcH, rgb_, shapeAlpha()});
}

void mGraphics::fillArc(int x, int y, int w, int h, int startAngle, int arcAngle) {
  record(FillArc{at(x, tx_), at(y, ty_), w, h, startAngle, arcAngle, rgb_, shapeAlpha()});
}

void mGraphics::drawArc(int x, int y, int w, int h, int startAngle, int arcAngle) {
  record(DrawArc{at(x, tx_), at(y, ty_), w, h, startAngle, arcAngle, rgb_, shapeAlpha()});
}

void mGraphics::drawString(std::string_view text, int x, int y, int anchor, int size, bool bold,
                           uint32_t rgb) {
  // The text is copied into the command, so the caller's view need only last for this call.
  record(DrawString{std::string(text), at(x, tx_), at(y, ty_), anchor, size, bold, rgb & 0xFFFFFF,
                    alpha_});
}

void mGraphics::drawImage(const Image& image, int x, int y, int anchor) {
  if (image.empty()) return;
  record(DrawImage{image, at(x, tx_), at(y, ty_), anchor, alpha_});
}

void mGraphics::drawRegion(const Image& image, int srcX, int srcY, int srcW, int srcH,
                           int transform, int x, int y, int anchor) {
  if (image.empty()) return;
  record(DrawRegion{image, srcX, srcY, srcW, srcH, transform, at(x, tx_), at(y, ty_), anchor, alpha_});
}

void mGraphics::drawImageScaled(const Image& image, int x, int y, int w, int h) {
  if (image.empty()) return;
  record(DrawImageScaled{image, at(x, tx_), at(y, ty_), w, h, alpha_});
}

void mGraphics::translate(int dx, int dy) {
  // Shifts add up: translate(5, 0) twice gives 10, and translate(-10, 0) undoes both.
  tx_ = at(tx_, dx);
  ty_ = at(ty_, dy);
}

void mGraphics::setClip(int x, int y, int w, int h) {
  clipped_ = true;
  // Stored in absolute coordinates, so a later translate does not move the clip. With tx_ at 10, x
  // = 5 is stored as 15, and getClipX subtracts whatever translation is in effect when asked.
  clipX_ = at(x, tx_);
  clipY_ = at(y, ty_);
  // A negative size becomes an empty clip.
  clipW_ = std::max(0, w);
  clipH_ = std::max(0, h);
  record(SetClip{clipX_, clipY_, clipW_, clipH_});
}

void mGraphics::resetClip() {
  // With no clip set there is nothing to undo, so repeated resets add no commands.
  if (!clipped_) return;
  clipped_ = false;
  record(ResetClip{});
}

// The colour and dem_ are not cleared, and an active clip adds a ResetClip command to the list.
void mGraphics::reset() {
  tx_ = ty_ = 0;
  colorAlpha_ = 255;
  alpha_ = 255;
  resetClip();
}

}  // namespace kvo

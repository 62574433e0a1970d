#pragma once
// The drawing context: it records draw commands for a backend to replay (and for tests to
// read). Each variant owns its own, so zoomLevel and addYWhenOpenKeyBoard are per instance.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/DrawCommand.h"

namespace kvo {

class mGraphics {
 public:
  static constexpr size_t MAX_COMMANDS = 200000;  // a runaway frame stops recording here

  int zoomLevel = 1;
  int addYWhenOpenKeyBoard = 0;

  // The colour of shapes; a colour alone is opaque. Its alpha (0..1) applies to shapes only,
  // so a translucent box never fades the text and pictures drawn after it.
  void setColor(uint32_t rgb) { setColor(rgb, 1.0f); }
  void setColor(uint32_t rgb, float alpha);
  uint32_t getColor() const { return rgb_; }
  // Alpha of everything drawn from now on: shapes, text and pictures.
  void setAlpha(uint8_t alpha) { alpha_ = alpha; }

  void fillRect(int x, int y, int w, int h);
  void drawRect(int x, int y, int w, int h);
  void drawLine(int x1, int y1, int x2, int y2);
  void fillRoundRect(int x, int y, int w, int h, int arcW, int arcH);
  void drawRoundRect(int x, int y, int w, int h, int arcW, int arcH);
  void fillArc(int x, int y, int w, int h, int startAngle, int arcAngle);
  void drawArc(int x, int y, int w, int h, int startAngle, int arcAngle);
  // UTF-8 text; size in canvas units.
  void drawString(std::string_view text, int x, int y, int anchor, int size, bool bold,
                  uint32_t rgb);
  void drawImage(const Image& image, int x, int y, int anchor);
  void drawRegion(const Image& image, int srcX, int srcY, int srcW, int srcH, int transform,
                  int x, int y, int anchor);
  void drawImageScaled(const Image& image, int x, int y, int w, int h);

  void translate(int dx, int dy);
  int getTranslateX() const { return tx_; }
  int getTranslateY() const { return ty_; }
  // Clip to a rectangle given in translated coordinates (replaces the previous clip).
  void setClip(int x, int y, int w, int h);
  void resetClip();
  bool hasClip() const { return clipped_; }
  int getClipX() const { return static_cast<int>(int64_t{clipX_} - tx_); }
  int getClipY() const { return static_cast<int>(int64_t{clipY_} - ty_); }
  int getClipWidth() const { return clipW_; }
  int getClipHeight() const { return clipH_; }

  // The commands recorded between these two paint a background of the world (a map's sky
  // and tiles): a fill of the whole view, then pieces drawn under the translation in effect
  // at the end (the view's place in the world). A backend may keep the world's pieces as a
  // picture larger than the view and draw only those new to it while the view moves. The
  // command list itself is the same either way. One such layer per frame.
  struct CommandRange {
    size_t begin = 0, end = 0;
    int tx = 0, ty = 0;  // the translation of the pieces
    bool empty() const { return end <= begin; }
  };
  void beginCachedLayer() { cachedLayer_ = {commands_.size(), 0}; }
  void endCachedLayer() {
    cachedLayer_.end = commands_.size();
    cachedLayer_.tx = tx_;
    cachedLayer_.ty = ty_;
  }
  const CommandRange& cachedLayer() const { return cachedLayer_; }

  // Translation back to 0, no clip, opaque; the command list is kept.
  void reset();
  // Draw statistics: commands recorded since the last resetDem.
  void resetDem() { dem_ = 0; }
  int dem() const { return dem_; }
  // Empties the command list.
  void xoaDanhSachLenh() {
    commands_.clear();
    cachedLayer_ = {};
  }

  const std::vector<DrawCommand>& commands() const { return commands_; }

 private:
  void record(DrawCommand command);

  uint32_t rgb_ = 0;
  uint8_t colorAlpha_ = 255;
  uint8_t alpha_ = 255;
  uint8_t shapeAlpha() const { return static_cast<uint8_t>(colorAlpha_ * alpha_ / 255); }
  int tx_ = 0, ty_ = 0;
  bool clipped_ = false;
  int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;  // absolute
  int dem_ = 0;
  std::vector<DrawCommand> commands_;
  CommandRange cachedLayer_;
};

}  // namespace kvo

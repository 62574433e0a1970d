#pragma once
// Chooses the zoom level from the screen size and gives the canvas size in canvas units.
#include <cstdint>

namespace kvo {

class GameCanvas;

// The platform flags the zoom rule depends on.
struct ZoomPlatform {
  bool isWindowsPhone = false;
  bool isPC = false;
  bool isIPhone = false;
  bool isIpod = false;
};

class MotherCanvas {
 public:
  MotherCanvas(int screenWidth, int screenHeight, const ZoomPlatform& platform,
               int32_t& zoomLevel);

  // The zoom a w x h pixel screen gets; `current` is kept where the rule leaves it unchanged.
  static int32_t zoomFor(int w, int h, const ZoomPlatform& platform, int32_t current);
  // Canvas units along one axis: size / zoom, truncated.
  static int canvasUnits(int pixels, int zoom);

  void checkZoomLevel(int w, int h);
  // The screen changed size (a resized window): its size and the zoom follow.
  void resize(int w, int h);
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  int getWidthz() const { return canvasUnits(width_, zoomLevel); }
  int getHeightz() const { return canvasUnits(height_, zoomLevel); }
  void setChildCanvas(GameCanvas* c) { tCanvas = c; }

  GameCanvas* tCanvas = nullptr;
  int32_t zoomLevel = 1;
  int32_t OUTPUTSIZE = 20;

 private:
  int width_;
  int height_;
  ZoomPlatform platform_;
  int32_t& graphicsZoom_;  // the drawing context's zoom level, which this canvas sets
};

}  // namespace kvo

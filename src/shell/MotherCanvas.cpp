#include "shell/MotherCanvas.h"

namespace kvo {

MotherCanvas::MotherCanvas(int screenWidth, int screenHeight, const ZoomPlatform& platform,
                           int32_t& zoomLevelOfGraphics)
    : width_(screenWidth), height_(screenHeight), platform_(platform),
      graphicsZoom_(zoomLevelOfGraphics) {
  checkZoomLevel(getWidth(), getHeight());
}

int32_t MotherCanvas::zoomFor(int w, int h, const ZoomPlatform& p, int32_t current) {
  const int64_t pixels = static_cast<int64_t>(w) * h;
  if (p.isWindowsPhone) {
    if (pixels >= 2073600) return 4;
    if (pixels >= 384001) return 3;
    return 2;
  }
  if (p.isPC && !p.isIPhone) return pixels > 479999 ? 2 : 1;
  if (p.isIpod) return 2;
  if (pixels >= 2073600) return 4;
  if (pixels >= 691200) return 3;
  if (pixels >= 153601) return 2;
  return current;
}

int MotherCanvas::canvasUnits(int pixels, int zoom) {
  // Plain truncation: adding the remainder (pixels) to the units would make the canvas
  // larger than the screen and cut off its bottom and right edges.
  if (zoom <= 0) return pixels;
  return pixels / zoom;
}

void MotherCanvas::resize(int w, int h) {
  width_ = w;
  height_ = h;
  checkZoomLevel(w, h);
}

void MotherCanvas::checkZoomLevel(int w, int h) {
  graphicsZoom_ = zoomFor(w, h, platform_, graphicsZoom_);
  zoomLevel = graphicsZoom_;
}

}  // namespace kvo

// The zoom rule and the canvas size it gives.
#include <gtest/gtest.h>

#include "shell/MotherCanvas.h"

namespace kvo {
namespace {

// Each case pairs a screen size and a platform with the zoom and the canvas size they must give,
// and one loop builds a MotherCanvas for each. Several cases sit on both sides of a pixel-count
// limit: on android 480x320 is 153600 pixels and stays at 1, while 153601 gives 2.
struct ZoomCase {
  const char* what;
  int w, h;
  ZoomPlatform platform;
  int32_t expectedZoom;
  int canvasW, canvasH;
};

TEST(Zoom, ScreenSizeChoosesZoomAndCanvas) {
  // With no flag set the platform counts as android.
  const ZoomPlatform android{};
  const ZoomPlatform desktop{.isPC = true};
  const ZoomPlatform phone6{.isWindowsPhone = true};
  const ZoomPlatform ipod{.isIpod = true};
  const ZoomCase cases[] = {
      {"android 1080x2400", 1080, 2400, android, 4, 270, 600},
      {"android 720x1280", 720, 1280, android, 3, 240, 426},
      {"android just below 3", 960, 719, android, 2, 480, 359},
      {"android 480x320 stays", 480, 320, android, 1, 480, 320},
      {"android 153601 px", 153601, 1, android, 2, 76800, 0},
      {"desktop 1024x600", 1024, 600, desktop, 2, 512, 300},
      {"desktop 720x320", 720, 320, desktop, 1, 720, 320},
      {"desktop 800x600", 800, 600, desktop, 2, 400, 300},
      {"desktop 479999 px", 479999, 1, desktop, 1, 479999, 1},
      {"phone 1920x1080", 1920, 1080, phone6, 4, 480, 270},
      {"phone 1280x720", 1280, 720, phone6, 3, 426, 240},
      {"phone 384001 px", 384001, 1, phone6, 3, 128000, 0},
      {"phone 480x800 = 384000 px", 480, 800, phone6, 2, 240, 400},
      {"ipod", 320, 480, ipod, 2, 160, 240},
  };
  for (const auto& c : cases) {
    // Starts at 1, so the cases that expect a larger zoom show that the constructor writes it back
    // through this argument.
    int32_t graphicsZoom = 1;
    MotherCanvas canvas(c.w, c.h, c.platform, graphicsZoom);
    EXPECT_EQ(graphicsZoom, c.expectedZoom) << c.what;
    EXPECT_EQ(canvas.zoomLevel, c.expectedZoom) << c.what;
    // The division drops the remainder: 1280 at zoom 3 gives 426, and a height of 1 at zoom 2
    // gives 0.
    EXPECT_EQ(canvas.getWidthz(), c.canvasW) << c.what;
    EXPECT_EQ(canvas.getHeightz(), c.canvasH) << c.what;
  }
}

}  // namespace
}  // namespace kvo

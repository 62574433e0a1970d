// What the headless backend renders: pixels of rectangles, text, pictures and clips, read
// back from the written PNG.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/FontLibrary.h"
#include "platform/HeadlessBackend.h"
#include "platform/mFont.h"
#include "platform/mGraphics.h"
#include "platform/support/HeadlessFixture.h"

namespace kvo::test {
namespace {

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF, BLACK = 0;

class Render : public HeadlessFixture {
 protected:
  // Presents g and reads the frame back through a PNG file.
  void shoot(const mGraphics& g) {
    engine->present(g);
    capture();
  }
  void capture() {
    const auto file = dir / "frame.png";
    ASSERT_TRUE(engine->saveScreenshot(file));
    if (png) SDL_FreeSurface(png);
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
  }
  uint32_t at(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(png->pixels) + y * png->pitch;
    uint32_t v;
    SDL_memcpy(&v, row + x * 4, 4);
    return v & 0xFFFFFF;
  }
  // Pixels in the box that differ from black.
  int lit(int x0, int y0, int w, int h) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += at(x, y) != BLACK;
    return n;
  }
  void TearDown() override {
    if (png) SDL_FreeSurface(png);
  }
  SDL_Surface* png = nullptr;
};

TEST_F(Render, RectanglesScaleByTheZoomLevelAndFollowTheTranslation) {
  mGraphics g;
  g.zoomLevel = 2;
  g.setColor(RED);
  g.fillRect(10, 10, 20, 10);  // pixels 20..59 × 20..39
  g.translate(50, 0);
  g.setColor(GREEN);
  g.fillRect(10, 10, 5, 5);    // pixels 120..129 × 20..29
  g.setColor(BLUE);
  g.drawRect(0, 50, 10, 10);   // outline 100..121 × 100..121, 2 px thick
  shoot(g);
  EXPECT_EQ(at(20, 20), RED);
  EXPECT_EQ(at(59, 39), RED);
  EXPECT_EQ(at(60, 40), BLACK);
  EXPECT_EQ(at(19, 20), BLACK);
  EXPECT_EQ(at(125, 25), GREEN);
  EXPECT_EQ(at(100, 110), BLUE);
  EXPECT_EQ(at(121, 110), BLUE);
  EXPECT_EQ(at(110, 110), BLACK);  // outline only
}

TEST_F(Render, ATranslucentBoxFadesNeitherLaterShapesNorPictures) {
  std::vector<uint32_t> px(4, 0xFF0000FF);
  auto img = Image::createRGBImage(px, 2, 2);
  ASSERT_TRUE(img);
  mGraphics g;
  g.setColor(GREEN, 0.5f);
  g.fillRect(0, 0, 10, 10);    // half green over black
  g.drawImage(*img, 20, 0, Anchor::TOP_LEFT);
  g.setColor(BLUE);            // a colour alone is opaque again
  g.fillRect(30, 0, 10, 10);
  g.setAlpha(0);               // a global alpha still hides everything
  g.drawImage(*img, 50, 0, Anchor::TOP_LEFT);
  g.fillRect(60, 0, 10, 10);
  shoot(g);
  EXPECT_NE(at(5, 5), GREEN);
  EXPECT_NE(at(5, 5), BLACK);
  EXPECT_EQ(at(20, 0), RED);
  EXPECT_EQ(at(35, 5), BLUE);
  EXPECT_EQ(at(50, 0), BLACK);
  EXPECT_EQ(at(65, 5), BLACK);
}

// Headless frames are drawn only when saved: the screenshot is the last frame presented,
// as it was then, and a resize starts from black as a new window does.
TEST_F(Render, TheScreenshotShowsTheLastPresentedFrameAsItWasPresented) {
  mGraphics g;
  g.setColor(RED);
  g.fillRect(0, 0, 10, 10);
  engine->present(g);
  g.xoaDanhSachLenh();
  g.setColor(GREEN);
  g.fillRect(20, 0, 10, 10);
  engine->present(g);
  g.xoaDanhSachLenh();  // the recorder starts its next frame
  g.setColor(BLUE);
  g.fillRect(40, 0, 10, 10);
  capture();
  EXPECT_EQ(at(5, 5), BLACK);
  EXPECT_EQ(at(25, 5), GREEN);
  EXPECT_EQ(at(45, 5), BLACK);

  engine->present(g);
  engine->setResolution(300, 200, false);
  capture();
  EXPECT_EQ(png->w, 300);
  EXPECT_EQ(at(45, 5), BLACK);
}

TEST_F(Render, ClipLimitsDrawingUntilReset) {
  mGraphics g;
  g.setClip(0, 0, 10, 10);
  g.setColor(WHITE);
  g.fillRect(0, 0, 40, 40);
  g.setClip(50, 50, 0, 0);  // an empty clip shows nothing
  g.fillRect(50, 50, 10, 10);
  g.reset();
  g.setColor(RED);
  g.fillRect(30, 30, 5, 5);
  shoot(g);
  EXPECT_EQ(at(9, 9), WHITE);
  EXPECT_EQ(at(10, 10), BLACK);
  EXPECT_EQ(at(55, 55), BLACK);
  EXPECT_EQ(at(32, 32), RED);
  EXPECT_FALSE(g.hasClip());
}

TEST_F(Render, VietnameseTextIsDrawnWhereItsAnchorSays) {
  mFont font(engine->fonts(), 12, WHITE);
  const std::string text = "Đang tải dữ liệu... ạ ằ ẫ ệ ỗ ử";
  const int w = font.getWidth(text);
  ASSERT_GT(w, 100);
  mGraphics g;
  font.drawString(g, text, 160, 100, mFont::CENTER);
  shoot(g);
  const int h = font.getHeight();
  EXPECT_GT(lit(160 - w / 2, 100, w, h), 200);       // the glyphs are there
  EXPECT_EQ(lit(0, 0, 160 - w / 2 - 2, 200), 0);     // nothing left of the centred text
  EXPECT_EQ(lit(0, 100 + h + 2, 320, 98 - h), 0);    // nothing below it
}

TEST_F(Render, ImagesRegionsAndTransformsLandOnTheirPixels) {
  // 4 × 2 picture: left half red, right half green.
  std::vector<uint32_t> px = {0xFF0000FF, 0xFF0000FF, 0x00FF00FF, 0x00FF00FF,
                              0xFF0000FF, 0xFF0000FF, 0x00FF00FF, 0x00FF00FF};
  auto img = Image::createRGBImage(px, 4, 2);
  ASSERT_TRUE(img);
  mGraphics g;
  g.drawImage(*img, 10, 10, Anchor::TOP_LEFT);
  g.drawImage(*img, 40, 10, Anchor::RIGHT | Anchor::BOTTOM);       // covers 36..39 × 8..9
  g.drawRegion(*img, 0, 0, 4, 2, Transform::MIRROR, 60, 10, Anchor::TOP_LEFT);
  g.drawRegion(*img, 0, 0, 4, 2, Transform::ROT90, 80, 10, Anchor::TOP_LEFT);  // 2 wide, 4 high
  g.drawImageScaled(*img, 100, 10, 40, 20);
  shoot(g);
  EXPECT_EQ(at(10, 10), RED);
  EXPECT_EQ(at(13, 11), GREEN);
  EXPECT_EQ(at(36, 8), RED);
  EXPECT_EQ(at(39, 9), GREEN);
  EXPECT_EQ(at(60, 10), GREEN);  // mirrored
  EXPECT_EQ(at(63, 10), RED);
  EXPECT_EQ(at(80, 10), RED);    // rotated clockwise: the left half ends on top
  EXPECT_EQ(at(81, 13), GREEN);
  EXPECT_EQ(at(82, 10), BLACK);
  EXPECT_EQ(at(105, 15), RED);
  EXPECT_EQ(at(135, 25), GREEN);
}

TEST_F(Render, HostileCommandsAreHarmless) {
  mGraphics g;
  g.zoomLevel = 1000;  // clamped
  g.setColor(RED);
  g.fillRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  g.fillArc(0, 0, INT32_MAX, INT32_MAX, 0, 360);
  g.drawString(std::string("a\0b", 3), 0, 0, 0, INT32_MAX, false, WHITE);
  g.drawRegion(*Image::createRGBImage({0xFFFFFFFF}, 1, 1), -5, -5, 100, 100, 99, 0, 0, 0);
  g.drawLine(INT32_MIN, 0, INT32_MAX, 5);
  g.drawRoundRect(0, 0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  g.drawArc(0, 0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN);
  g.translate(INT32_MAX, INT32_MAX);
  g.translate(INT32_MAX, 1);
  g.fillRect(INT32_MAX, 0, 1, 1);
  g.setClip(INT32_MAX, INT32_MIN, 5, 5);
  shoot(g);
  SUCCEED();
}

TEST_F(Render, ScaledImagesKeepTheirLookAndBadSizesAreRefused) {
  auto img = Image::createRGBImage({0xFF0000FF, 0x0000FFFF}, 2, 1);
  ASSERT_TRUE(img);
  auto big = img->scaled(8, 4);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->getWidth(), 8);
  EXPECT_EQ(big->getPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(big->getPixel(7, 3), 0x0000FFFFu);
  EXPECT_FALSE(img->scaled(0, 4));
  EXPECT_FALSE(Image::createRGBImage({1, 2, 3}, 2, 2));
  std::string error;
  EXPECT_FALSE(Image::createImage(dir / "missing.png", &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace kvo::test

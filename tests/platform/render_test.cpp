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

TEST_F(Render, PicturesBlendByTheirOwnAlphaAndTheDrawnAlpha) {
  auto opaque = Image::createRGBImage(std::vector<uint32_t>(4, 0xFF0000FF), 2, 2);
  auto holed = Image::createRGBImage({0xFF0000FF, 0x00FF0000, 0xFF0000FF, 0xFF0000FF}, 2, 2);
  ASSERT_TRUE(opaque && holed);
  mGraphics g;
  g.setColor(BLUE);
  g.fillRect(0, 0, 100, 20);
  g.drawImage(*opaque, 10, 0, Anchor::TOP_LEFT);
  g.drawImage(*holed, 20, 0, Anchor::TOP_LEFT);
  g.setAlpha(128);
  g.drawImage(*opaque, 30, 0, Anchor::TOP_LEFT);
  shoot(g);
  EXPECT_EQ(at(11, 1), RED);
  EXPECT_EQ(at(20, 0), RED);
  EXPECT_EQ(at(21, 0), BLUE);  // the transparent pixel shows what is under it
  const uint32_t faded = at(30, 0);
  EXPECT_NE(faded, RED);
  EXPECT_NE(faded, BLUE);
  EXPECT_GT(faded >> 16, 0x60u);
  EXPECT_GT(faded & 0xFF, 0x60u);
}

// A frame is drawn over black unless its first command fills every pixel with a colour.
TEST_F(Render, AFrameStartsFromBlackUnlessItsFirstFillCoversIt) {
  const int w = engine->screenWidth(), h = engine->screenHeight();
  mGraphics full;
  full.setColor(RED);
  full.fillRect(0, 0, w, h);
  shoot(full);
  EXPECT_EQ(at(w - 1, h - 1), RED);
  mGraphics corner;
  corner.setColor(GREEN);
  corner.fillRect(0, 0, 10, 10);
  shoot(corner);
  EXPECT_EQ(at(5, 5), GREEN);
  EXPECT_EQ(at(w - 1, h - 1), BLACK);
  shoot(full);
  mGraphics veil;
  veil.setColor(WHITE, 0.5f);
  veil.fillRect(0, 0, w, h);
  shoot(veil);
  const uint32_t grey = at(w / 2, h / 2);
  EXPECT_EQ(grey >> 16, grey & 0xFF);  // half white over black, not over the red frame
}

// The background layer kept between frames never shows stale pixels: not when it moves,
// not when what is drawn over it changes, not under a clip that was set before it.
TEST_F(Render, ACachedLayerShowsWhatItsCommandsDrawFrameAfterFrame) {
  const int w = engine->screenWidth(), h = engine->screenHeight();
  auto tile = Image::createRGBImage(std::vector<uint32_t>(16, 0x00FF00FF), 4, 4);
  ASSERT_TRUE(tile);
  auto frame = [&](int tileX, uint32_t figure, bool clipFirst) {
    mGraphics g;
    if (clipFirst) g.setClip(0, 0, w / 2, h);
    g.beginCachedLayer();
    g.setColor(BLUE);
    g.fillRect(0, 0, w, h);
    g.drawImage(*tile, tileX, 10, Anchor::TOP_LEFT);
    g.endCachedLayer();
    g.setColor(figure);
    g.fillRect(50, 50, 5, 5);
    return g;
  };
  for (int i = 0; i < 5; ++i) {  // drawn, repeated, kept, copied
    shoot(frame(10, RED, false));
    EXPECT_EQ(at(11, 11), GREEN) << i;
    EXPECT_EQ(at(30, 11), BLUE) << i;
    EXPECT_EQ(at(51, 51), RED) << i;
  }
  shoot(frame(10, WHITE, false));
  EXPECT_EQ(at(51, 51), WHITE);
  for (int i = 0; i < 4; ++i) {
    shoot(frame(30, WHITE, false));
    EXPECT_EQ(at(11, 11), BLUE) << i;
    EXPECT_EQ(at(31, 11), GREEN) << i;
  }
  for (int i = 0; i < 4; ++i) {
    shoot(frame(30, WHITE, true));
    EXPECT_EQ(at(31, 11), GREEN) << i;
    EXPECT_EQ(at(w - 1, h - 1), BLACK) << i;
  }
}

// A view that moves over a map of tiles shows from the kept background exactly what drawing
// every tile would: while it scrolls, when a tile under it changes, past the kept margin.
TEST_F(Render, AScrollingBackgroundLooksAsWhenDrawnTileByTile) {
  const int w = engine->screenWidth(), h = engine->screenHeight();
  constexpr int ZOOM = 2, TILE = 4;  // canvas units; tiles are 8 px pictures
  auto grass = Image::createRGBImage(std::vector<uint32_t>(64, 0x00FF00FF), 8, 8);
  auto glass = Image::createRGBImage(std::vector<uint32_t>(64, 0xFF000080), 8, 8);  // translucent
  ASSERT_TRUE(grass && glass);
  auto frame = [&](int cmx, int cmy, bool cached, int changed) {
    mGraphics g;
    g.zoomLevel = ZOOM;
    if (cached) g.beginCachedLayer();
    g.setColor(BLUE);
    g.fillRect(0, 0, w, h);
    g.translate(-cmx, -cmy);
    for (int ty = cmy / TILE; ty <= (cmy + h / ZOOM) / TILE + 1; ++ty) {
      for (int tx = cmx / TILE; tx <= (cmx + w / ZOOM) / TILE + 1; ++tx) {
        if ((tx + ty) % 3 == 0) continue;  // sky shows between tiles
        const bool odd = ((tx * 7 + ty) % 2 != 0) != (tx * 1000 + ty == changed);
        g.drawImage(odd ? *grass : *glass, tx * TILE, ty * TILE, Anchor::TOP_LEFT);
      }
    }
    if (cached) g.endCachedLayer();
    g.translate(cmx, cmy);
    g.setColor(WHITE);
    g.fillRect(20, 20, 3, 3);  // a figure over the background
    return g;
  };
  auto pixels = [&] {
    std::vector<uint32_t> all;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) all.push_back(at(x, y));
    return all;
  };
  struct View {
    int cmx, cmy, changed;
  };
  for (const View v : {View{0, 0, -1}, View{3, 0, -1}, View{6, 1, -1}, View{9, 2, -1}, View{9, 2, 3 * 1000 + 2},
                       View{12, 2, 3 * 1000 + 2}, View{400, 30, -1}, View{397, 27, -1}, View{-5, -7, -1}}) {
    SCOPED_TRACE(testing::Message() << "view at " << v.cmx << "," << v.cmy);
    shoot(frame(v.cmx, v.cmy, true, v.changed));
    const auto kept = pixels();
    shoot(frame(v.cmx, v.cmy, false, v.changed));
    EXPECT_TRUE(kept == pixels());
  }
}

// Names are drawn over their shadow; the pair becomes one texture that looks the same as
// the two drawn one after the other (within rounding), at every zoom level.
TEST_F(Render, ANameOverItsShadowLooksAsWhenDrawnApart) {
  for (int zoom : {1, 2}) {
    auto name = [&](bool apart) {
      mGraphics g;
      g.zoomLevel = zoom;
      g.setColor(0x78C8F0);
      g.fillRect(0, 0, 150, 90);
      g.drawString("Hiệp Sĩ Mây", 61, 31, Anchor::BOTTOM | Anchor::HCENTER, 7, true, BLACK);
      if (apart) g.fillRect(0, 0, 0, 0);  // anything between keeps them two drawings
      g.drawString("Hiệp Sĩ Mây", 60, 30, Anchor::BOTTOM | Anchor::HCENTER, 7, true, 0x80FF80);
      shoot(g);
      std::vector<uint32_t> pixels;
      for (int y = 0; y < 90 * zoom; ++y)
        for (int x = 0; x < 150 * zoom; ++x) pixels.push_back(at(x, y));
      return pixels;
    };
    const auto together = name(false), apart = name(true);
    int changed = 0, worst = 0;
    for (size_t i = 0; i < apart.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((together[i] >> shift) & 0xFF);
        const int b = static_cast<int>((apart[i] >> shift) & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
      changed += apart[i] != 0x78C8F0;
    }
    EXPECT_GT(changed, 100) << zoom;  // the name is there
    EXPECT_LE(worst, 3) << zoom;
  }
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

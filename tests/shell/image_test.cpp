// Packaged pictures are stored at zoom 4 and scaled to the variant's zoom when loaded.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "shell/GameCanvas.h"
#include "shell/support/ShellFixture.h"

namespace kvo::test {
namespace {

// Writes small PNG files into a resource directory of its own, starts the shell on it and compares
// the size of each loaded picture with the size stored. The zoom is changed between loads to reach
// the scaled, the unscaled and the too small case.
class LoadImage : public ShellFixture {
 protected:
  void writePng(const std::filesystem::path& file, int w, int h) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
  }
};

TEST_F(LoadImage, ScaledFromZoomFourToTheVariantsZoom) {
  resourcesDir = dataDir / "res-root";
  writePng(resourcesDir / "res/x4/ui/nut.png", 42, 22);
  start();  // desktop window: zoom 2
  runUntilUp();
  GameCanvas& c = v1().gameCanvas();
  auto picture = c.loadImage("/ui/nut.png");
  ASSERT_TRUE(picture);
  // The division comes first and drops the remainder: 42 / 4 * 2 is 20, not 21, and 22 / 4 * 2 is
  // 10.
  EXPECT_EQ(picture->getWidth(), 42 / 4 * 2);
  EXPECT_EQ(picture->getHeight(), 22 / 4 * 2);
  v1().g().zoomLevel = 4;
  // The name works without its extension too, and the picture made for zoom 2 is not handed out
  // again.
  picture = c.loadImage("/ui/nut");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->getWidth(), 42) << "at zoom 4 the picture is used as stored";
  EXPECT_FALSE(c.loadImage("/ui/missing.png"));
  // At zoom 1 the same sum gives 3 / 4 * 1 = 0, a picture without any size, hence the stored one.
  v1().g().zoomLevel = 1;
  writePng(resourcesDir / "res/x4/ui/tiny.png", 3, 3);
  picture = c.loadImage("/ui/tiny.png");
  ASSERT_TRUE(picture) << "a picture too small to scale comes back unscaled";
  EXPECT_EQ(picture->getWidth(), 3);
}

}  // namespace
}  // namespace kvo::test

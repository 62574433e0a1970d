// The generated pictures, read the way the client reads them: every picture it asks for is
// there and large enough for what it draws from it.
#include <gtest/gtest.h>

#include <set>

#include "platform/mGraphics.h"
#include "shell/GameCanvas.h"
#include "world/formats/GameContent.h"
#include "world/formats/WorldData.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo::test {
namespace {

class GeneratedPictures : public ::testing::Test {
 protected:
  // Size in canvas units, or {-1, -1} when the client finds no picture.
  std::pair<int, int> sizeOf(const std::string& path) {
    const auto image = v.main->gameCanvas().loadImage(path);
    if (!image) return {-1, -1};
    const int zoom = v.main->g().zoomLevel;
    return {image->getWidth() / zoom, image->getHeight() / zoom};
  }

  HeadlessVariant v{std::filesystem::path(KVO_ASSETS_DIR)};
};

TEST_F(GeneratedPictures, FixedPicturesHoldWhatTheClientDrawsFromThem) {
  const struct {
    const char* path;
    int minW, minH;  // canvas units the client takes from the picture
  } cases[] = {
      {"/ui/nut.png", 30, 30},  // the variant switch button and its hit area
      {"/ui/nutf.png", 30, 30},
      {"/mainImage/myTexture2dfutherShip.png", 72, 95},  // the region the travel screen draws
      {"/mainImage/taungam.png", 144, 79},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto [w, h] = sizeOf(c.path);
    EXPECT_GE(w, c.minW);
    EXPECT_GE(h, c.minH);
  }
  EXPECT_EQ(sizeOf("/ui/nut.png"), sizeOf("/ui/nutf.png")) << "pressed and released look the same size";
}

TEST_F(GeneratedPictures, EveryFigureAndTileOfTheWorldHasAPicture) {
  const auto& content = formats::GameContent::builtin();
  std::set<std::string> paths;
  for (const auto& look : content.characters) paths.insert("/char/" + std::to_string(look.gender) + ".png");
  for (size_t id = 0; id < content.mobTemplates.size(); ++id) paths.insert("/mob/" + std::to_string(id) + ".png");
  const auto& world = formats::WorldData::builtin();
  for (const auto& [id, layout] : world.maps()) {
    for (const auto& npc : layout.npcs) paths.insert("/npc/" + std::to_string(npc.templateId) + ".png");
    for (uint8_t cell : world.grid(layout).cells)
      if (cell != formats::TILE_SKY)  // the sky is the background colour, never drawn as a tile
        paths.insert("/tiles/" + std::to_string(layout.tileSet) + "/" + std::to_string(cell) + ".png");
  }
  for (const auto& path : paths) EXPECT_NE(sizeOf(path).first, -1) << path << " is missing";
}

}  // namespace
}  // namespace kvo::test

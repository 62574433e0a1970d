#include "AssetWriter.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "world/formats/WorldData.h"

namespace kvo::tools {

namespace fs = std::filesystem;
using formats::WorldData;

void AssetWriter::writeAll() {
  writeMaps();
  writeTiles();
  writeSprites();
  writeInterface();
  writeInfo();
}

void AssetWriter::writeFile(const fs::path& relative, std::span<const uint8_t> bytes) {
  const fs::path file = out_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream os(file, std::ios::binary | std::ios::trunc);
  os.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!os.flush()) throw std::runtime_error("cannot write " + file.string());
  ++files_;
}

void AssetWriter::writePicture(const fs::path& relative, const Picture& picture) {
  const fs::path file = out_ / "res" / "x4" / relative;
  fs::create_directories(file.parent_path());
  picture.savePng(file);
  ++files_;
}

void AssetWriter::writeMaps() {
  const auto& world = WorldData::builtin();
  for (const auto& [id, layout] : world.maps())
    writeFile(fs::path("mymap") / std::to_string(id), formats::encodeMapGrid(world.grid(layout)));
  writeFile("tilesets", formats::encodeTileSets(WorldData::tileSets()));
}

void AssetWriter::writeTiles() {
  const auto sets = WorldData::tileSets();
  for (size_t set = 1; set <= sets.size(); ++set) {
    const Rgba grass = colourFor(static_cast<int>(set), 1), earth = colourFor(static_cast<int>(set), 2);
    Picture ground(formats::TILE_SIZE, formats::TILE_SIZE);
    ground.fill(earth);
    ground.rect(0, 0, formats::TILE_SIZE, 6, grass);
    Picture fill(formats::TILE_SIZE, formats::TILE_SIZE);
    fill.fill(earth);
    fill.frame(0, 0, formats::TILE_SIZE, formats::TILE_SIZE, Rgba{0, 0, 0, 60});
    Picture platform(formats::TILE_SIZE, formats::TILE_SIZE);
    platform.rect(0, 0, formats::TILE_SIZE, 8, grass);
    platform.rect(0, 8, formats::TILE_SIZE, 4, earth);
    const fs::path dir = fs::path("tiles") / std::to_string(set);
    writePicture(dir / (std::to_string(formats::TILE_GROUND) + ".png"), ground);
    writePicture(dir / (std::to_string(formats::TILE_EARTH) + ".png"), fill);
    writePicture(dir / (std::to_string(formats::TILE_PLATFORM) + ".png"), platform);
  }
}

void AssetWriter::writeSprites() {}

void AssetWriter::writeInterface() {}

void AssetWriter::writeInfo() {
  const auto& world = WorldData::builtin();
  const std::string text = std::string("Kovara Online packaged resources\nversion=") + KVO_VERSION +
                           "\nmaps=" + std::to_string(world.maps().size()) + "\nzoom=4\n";
  writeFile("info", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kvo::tools

#pragma once
// Writes every generated resource of the build: "mymap/<id>" grids, the tile sets, the
// "info" file, the placeholder pictures under "res/x4/" and the sounds under "sound/"
// and the map music under "music/".
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "picture/Picture.h"

namespace kvo::tools {

using picture::Picture;

class AssetWriter {
 public:
  explicit AssetWriter(std::filesystem::path outDir) : out_(std::move(outDir)) {}

  void writeAll();
  size_t filesWritten() const { return files_; }

 private:
  void writeMaps();
  void writeTiles();
  void writeSprites();
  void writeInterface();
  void writeInfo();
  void writeSounds();
  void writeFile(const std::filesystem::path& relative, std::span<const uint8_t> bytes);
  void writePicture(const std::filesystem::path& relative, const Picture& picture);

  std::filesystem::path out_;
  size_t files_ = 0;
};

}  // namespace kvo::tools

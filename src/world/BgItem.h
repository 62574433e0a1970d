#pragma once
// A decorative picture placed on the map, and the per-variant cache of their images.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvo {

class Image;

class BgItem {
 public:
  int32_t id = 0;
  int16_t idImage = 0;
  int32_t x = 0, y = 0;
  int32_t dx = 0, dy = 0;
  int8_t layer = 0;
  int32_t trans = 0;
};

// The image cache shared by the background items of one variant.
class BgItemImages {
 public:
  // Images by key (the image id as text, plus the blended companions).
  std::map<std::string, std::shared_ptr<Image>> imgNew;
  std::vector<std::string> vKeysNew;   // keys used by the current map
  std::vector<std::string> vKeysLast;  // keys loaded and still cached

  static std::string keyOf(int idImage) { return std::to_string(idImage); }
  bool has(const std::string& key) const { return imgNew.count(key) != 0; }
  // Drops every cached key the current map does not use, with its blended companions.
  void cleanUp();
  void clear();
};

}  // namespace kvo

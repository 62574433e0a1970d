#pragma once
// Character bodies drawn from a whole-body sprite sheet the game server sends by name
// ("ctv2_" + a word + "_" + columns + "x" + rows, cells of 56 x 56 at zoom 1): the table of
// such bodies, one request per missing sheet per process, the sheets as they arrived, each
// scaled once to the drawing zoom, and the cell of the character's animation frame. The body
// painter asks it first and draws the body itself only when it declines.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Image.h"

namespace kvo {

class Char;
class Service;
class mGraphics;

class Ctv2Loader {
 public:
  static constexpr int32_t KHUNG_CAO = 56;  // a cell's side at zoom 1
  static constexpr int32_t CHAN_Y = 12;     // the feet anchor below the character's y
  static constexpr const char* PREFIX = "ctv2_";
  // A (row, frame count) pair for each animation slot.
  using Slot = std::pair<int32_t, int32_t>;
  using Layout = std::vector<Slot>;
  struct Cell {
    int32_t row = 0, column = 0;
  };

  // The bodies that ship with a sheet, and the sheets with a layout of their own.
  static std::map<int32_t, std::string> builtinManifest();
  static std::map<std::string, Layout> builtinRowMap();

  // `gameTick`: the canvas's tick counter, which paces the animation.
  Ctv2Loader(Service& service, std::function<int64_t()> gameTick, std::map<int32_t, std::string> manifest = builtinManifest(),
             std::map<std::string, Layout> rowMap = builtinRowMap());

  // An image-by-name reply arrived (after the general store took it).
  void OnImageArrived(const std::string& name, const std::optional<Image>& img);
  // Draws c's body from its sheet, anchored bottom centre at (cx, cy + CHAN_Y), and answers
  // true; false when c has no sheet or it is not ready (the caller draws the body).
  bool Paint(mGraphics& g, const Char* c, int32_t cx, int32_t cy, int32_t cdir, int32_t cf, int32_t transform);
  // src resampled to w x h pixels.
  static std::optional<Image> ScaleTexture(const Image& src, int32_t w, int32_t h);

  // The sheet's columns and rows from its name's "CxR" tail.
  static std::optional<std::pair<int32_t, int32_t>> sheetSize(const std::string& name);
  // The cell of the sheet for animation frame cf at tick t.
  Cell cellFor(const std::string& name, int32_t columns, int32_t rows, int32_t cf, int64_t t) const;

  bool requested(const std::string& name) const { return requested_.count(name) != 0; }
  bool cached(const std::string& name) const { return cache_.count(name) != 0; }
  bool scaled(const std::string& name) const { return scaled_.count(name) != 0; }

 private:
  std::array<Slot, 8> slots(const std::string& name, int32_t columns, int32_t rows) const;
  const Image* scaledSheet(const std::string& name, int32_t zoom);

  Service& service_;
  std::function<int64_t()> gameTick_;
  std::map<int32_t, std::string> manifest_;
  std::map<std::string, Layout> rowMap_;
  std::map<std::string, Image> cache_;
  std::map<std::string, Image> scaled_;
  std::set<std::string> requested_;
  std::set<std::string> badNames_;  // logged once each
};

}  // namespace kvo

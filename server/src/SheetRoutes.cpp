// Pictures by name (66): the whole-body sprite sheets of the bodies the client draws from a
// sheet ("ctv2_" + a word + "_" + columns + "x" + rows, cells of 56 x 56 canvas units),
// drawn here with the shared picture library: a figure per cell, its feet 12 units above the
// cell's bottom, each row in its own colours and each column a step of its motion. Any other
// name has no answer.
#include <map>
#include <string>

#include "World.h"
#include "picture/Picture.h"
#include "wire/messages/Fields.h"

namespace kvo::server {

namespace {

using picture::Rgba;

constexpr int CELL = 56, FEET = 12;

struct Sheet {
  int columns, rows;
  Rgba cloth, trim;
};

const std::map<std::string, Sheet>& sheets() {
  static const std::map<std::string, Sheet> known = {
      {"ctv2_nu_ninja_6x8", {6, 8, {60, 70, 150, 255}, {230, 60, 80, 255}}},
      {"ctv2_lao_tieu_6x4", {6, 4, {120, 90, 40, 255}, {240, 220, 120, 255}}},
  };
  return known;
}

// One figure: head, body in the row's colours, arms and legs swung by the column.
void figure(picture::Picture& pic, int x0, int y0, int row, int column, const Sheet& s) {
  const Rgba skin{240, 200, 160, 255}, dark{40, 30, 30, 255};
  const int swing = (column % 3) * 2 - 2;  // -2, 0, 2
  const int feetY = y0 + CELL - FEET, cx = x0 + CELL / 2;
  pic.rect(cx - 7 + swing, feetY - 10, 5, 10, dark);  // legs
  pic.rect(cx + 2 - swing, feetY - 10, 5, 10, dark);
  pic.rect(cx - 9, feetY - 28, 18, 18, s.cloth);       // body
  pic.rect(cx - 9, feetY - 21, 18, 3, s.trim);         // belt
  pic.rect(cx - 13, feetY - 27 + swing, 4, 12, s.cloth);  // arms
  pic.rect(cx + 9, feetY - 27 - swing, 4, 12, s.cloth);
  pic.ellipse(cx - 7, feetY - 41, 14, 14, skin);       // head
  pic.rect(cx - 7, feetY - 41, 14, 4, row % 2 ? s.trim : dark);  // hair or band
  pic.rect(cx + 2, feetY - 35, 2, 2, dark);            // the eye, looking right
}

const ByteArray* sheetPng(const std::string& name) {
  static const std::map<std::string, ByteArray> drawn = [] {
    std::map<std::string, ByteArray> out;
    for (const auto& [sheetName, s] : sheets()) {
      picture::Picture pic(s.columns * CELL, s.rows * CELL);
      for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) figure(pic, c * CELL, r * CELL, r, c, s);
      const auto png = pic.png();
      out.emplace(sheetName, ByteArray(png.begin(), png.end()));
    }
    return out;
  }();
  const auto found = drawn.find(name);
  return found == drawn.end() ? nullptr : &found->second;
}

void onImageByName(World&, Player& p, myReader& in) {
  const std::string name = in.readUTF();
  const ByteArray* png = sheetPng(name);
  if (!png) return;
  myWriter w;
  w.writeUTF(name);
  w.writeByte(1);  // one frame
  messages::writeBlock(w, *png);
  p.peer->send(toClient::IMAGE_BY_NAME, *w.getData());
}

}  // namespace

void addSheetRoutes(RouteTable& t) { t.add({toServer::IMAGE_BY_NAME, Route::NO_SUB, Stage::InGame, &onImageByName}); }

}  // namespace kvo::server

#pragma once
// A character as the game draws it: its head, body and legs, from the part pictures
// ("/icon/<part id>.png"), stacked feet down; where a part has no picture, the whole figure
// of its race ("/char/<race>.png"). The game screen, the character choice and the creation
// preview all draw characters this way, so a player sees the same figure everywhere.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Image.h"

namespace kvo {

class Main;
class mGraphics;

class CharFigure {
 public:
  explicit CharFigure(Main& main) : main_(main) {}

  struct Look {
    int head = -1, body = -1, leg = -1;  // part ids; -1: none
    int race = 0;
  };
  // Draws the figure `scale` times its size in the world with its feet centred at
  // (x, feetY); returns its height in canvas units (0 when nothing could be drawn).
  int paint(mGraphics& g, const Look& look, int x, int feetY, int scale = 1);

 private:
  const Image* picture(const std::string& path, int scale);

  Main& main_;
  std::map<std::pair<std::string, int>, std::optional<Image>> pictures_;
};

}  // namespace kvo

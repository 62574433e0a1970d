#pragma once
// The game screen: the map, its characters, monsters, NPCs and items, and the play step.
#include "shell/mScreen.h"

namespace kvo {

class GameScr : public mScreen {
 public:
  explicit GameScr(Main& main) : mScreen(main) {}
};

}  // namespace kvo

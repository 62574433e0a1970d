#pragma once
// The first screen: the logo and the progress of the start-up. The server list and the
// first connection hook in here later (loadIP); for now it loads the texts and shows the
// progress.
#include <cstdint>

#include "shell/mScreen.h"

namespace kvo {

class SplashScr : public mScreen {
 public:
  explicit SplashScr(Main& main) : mScreen(main) {}

  void update() override;
  void paint(mGraphics& g) override;

  // Steps until the progress reads 100%.
  static constexpr int32_t STEPS_TO_FULL = 150;
  int32_t percent() const;

  int32_t splashScrStat = 0;
};

}  // namespace kvo

#pragma once
// The travel screen (-105): a ship flight or a submarine ride that lasts maxTime seconds
// (or until the player pays a gem to speed up), then asks the server for the arrival.
#include <array>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/Image.h"
#include "shell/mScreen.h"

namespace kvo {

class TransportScr : public mScreen {
 public:
  static constexpr int N_STARS = 20;
  static constexpr int ACTION_FASTER = 1, ACTION_FASTER_YES = 2, ACTION_FASTER_NO = 3;
  static constexpr int TYPE_SHIP = 0, TYPE_SUBMARINE = 1;

  explicit TransportScr(Main& main);

  // A ride of `seconds` (-105) in a ship or a submarine; makes the screen current.
  void show(int16_t seconds, int8_t kind);

  void switchToMe() override;
  void update() override;
  void paint(mGraphics& g) override;
  void perform(int32_t idAction, const std::any& p) override;

  int8_t type = 0;
  int32_t speed = 5;
  std::array<int32_t, N_STARS> posX{}, posY{}, posX2{}, posY2{};
  int32_t cmx = 0;
  int16_t time = 0, maxTime = 0;
  int64_t last = 0, curr = 0;
  bool isSpeed = false, transNow = false;
  int32_t currSpeed = 0;

 private:
  void moveStars();
  void paintStars(mGraphics& g, const std::array<int32_t, N_STARS>& xs,
                  const std::array<int32_t, N_STARS>& ys, int w, int h, uint32_t rgb);
  void loadImages();
  int32_t tick_ = 0;
  std::optional<Image> ship_, taungam_;
  bool imagesTried_ = false;
};

}  // namespace kvo

#pragma once
// The first screen: the logo and the progress of the start-up. At step 30 it asks once how
// to connect (when no choice was ever stored), reads the server list, picks the start
// server and connects; from step 150 it hands over to the server screen.
#include <cstdint>

#include "net/GiaoThucMang.h"
#include "shell/mScreen.h"

namespace kvo {

class SplashScr : public mScreen {
 public:
  explicit SplashScr(Main& main) : mScreen(main) {}

  void update() override;
  void paint(mGraphics& g) override;
  void perform(int32_t idAction, const std::any& p) override;

  // Steps until the progress reads 100%.
  static constexpr int32_t STEPS_TO_FULL = 150;
  static constexpr int32_t STEP_START = 30;
  static constexpr int32_t TOI_DA_CHO_GIAO_THUC = 600;
  static constexpr int32_t CHON_TCP = 1, CHON_WSS = 2;
  int32_t percent() const;

  // The server list's start server, then the first connection.
  void loadIP();
  // Opens the transport dialog; false when it could not be shown.
  bool moHopGiaoThuc();
  void chotGiaoThuc(GiaoThucMang giaoThuc);

  int32_t splashScrStat = 0;
  bool daMoHopGiaoThuc = false;
  bool daChotGiaoThuc = false;
  int32_t nhipChoGiaoThuc = 0;
  bool isCheckConnect = false;

 private:
  // True while the step counter must wait for the transport choice.
  bool waitForTransport();
  void startServerList();
  void handOver();
  bool listStarted_ = false;
  bool reportedOffline_ = false;
};

}  // namespace kvo

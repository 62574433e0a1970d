#pragma once
// The variant's main connection to the game server: the transport that NetConfig selects,
// the ping, the dispatch hold and the frame-driven reader for a transport without its own
// reader thread, on top of the shared session machinery (GameSession.h).
#include <atomic>
#include <cstdint>
#include <string>

#include "protocol/GameSession.h"

namespace kvo {

class Session_ME : public GameSession {
 public:
  static constexpr int64_t HAN_NOI = 20000;
  static constexpr int TIEU_LENH_PING = 9;
  static constexpr int64_t NHIP_PING = 3000;
  static constexpr int64_t HAN_CHO_PONG = 6000;
  static constexpr int DISPATCH_HOLD_FRAMES = 100;

  explicit Session_ME(SessionHost host = {});
  ~Session_ME() override;

  void connect(const std::string& host, int port) override;
  void update() override;
  // The ping answer arrived (command -29, sub-command 9).
  void nhanPong();
  // Sends the ping when it is due; abandons one unanswered for HAN_CHO_PONG ms.
  void nhipPing();

  // Last measured ping in ms, or the wait for the current answer once that is longer;
  // -1 when not measured (or the answer was given up on).
  int32_t pingMs() const override;

  int stopReadCount = 0;
  GiaoThucMang giaoThuc = GiaoThucMang::TCP;
  bool laWeb = false;
  int64_t mocBatDauNoi = 0;
  int64_t timeWaitConnect = 0;

 protected:
  void onCleanNetwork() override;

 private:
  // The endpoint of this attempt; false when a web build has no WebSocket address.
  bool chooseEndpoint(std::string& host, int& port);
  void resetPing();

  std::atomic<int> pingMs_{-1};
  std::atomic<bool> pingOutstanding_{false};
  std::atomic<int64_t> mocGuiPing_{0};
  std::atomic<int64_t> mocPingKe_{0};
};

}  // namespace kvo

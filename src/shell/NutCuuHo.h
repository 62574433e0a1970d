#pragma once
// The rescue line drawn over everything: the session's ping in the top right corner and,
// outside the game screen, a "Xóa dữ liệu" button that wipes the stored data after a
// confirmation.
#include <cstdint>
#include <functional>
#include <string>

#include "shell/IActionListener.h"

namespace kvo {

class Main;
class mGraphics;
class ISessionControl;

class NutCuuHo : public IActionListener {
 public:
  explicit NutCuuHo(Main& main) : main_(main) {}

  static constexpr int32_t RONG = 74, CAO = 22, LE = 4;
  static constexpr int32_t ACTION_YES = 1, ACTION_NO = 2;

  // Draws the line; an error inside is swallowed so the rest of the frame is drawn.
  void paint(mGraphics& g);
  void ve(mGraphics& g);
  void veDongPing(mGraphics& g, int x, int y);
  void veDongPing(mGraphics& g, int x, int y, const ISessionControl& session);
  // Opens the wipe confirmation unless one is open.
  void hoiXoaDuLieu();
  // The wipe's question: the store's note, and a warning when a guest account of either
  // variant would go with it (the wipe takes both).
  std::string deleteDataQuestion();
  static constexpr const char* GUEST_LOST_WARNING =
      "Tài khoản chơi thử đang lưu cũng sẽ mất và không thể khôi phục.";
  void perform(int32_t idAction, const std::any& p) override;

  // Text and colour of the ping line for a round trip in ms (below 0: unknown).
  struct PingLook {
    std::string text;
    uint32_t rgb;
  };
  static PingLook pingLook(int32_t pingMs);
  static constexpr uint32_t RED = 0xFF3030, YELLOW = 0xFFE000, GREEN = 0x30E030;

  bool dangHoi = false;

 private:
  void paintButton(mGraphics& g);
  bool guestStored();
  void wipe();

  Main& main_;
};

}  // namespace kvo

#pragma once
// The player's control of voice chat (variant 1): the microphone and speaker icons over the
// game screen with the speaking light and a status word, the settings panel (device lists,
// microphone volume, microphone test, close), the microphone permission, and the notices
// of voice outcomes. It holds the two toggles the rest of voice obeys: micActive (send my
// voice) and speakerOn (hear the room; also what makes the client join rooms by itself).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/mFont.h"
#include "voice/VoiceDevices.h"

namespace kvo {

class IMicPermission;
class IVoiceGame;
class IVoiceScreen;
class VoiceAudio;
class VoiceBootstrap;
class mGraphics;

class VoiceUI : public IMicToggle {
 public:
  enum class RowKind { Item = 0, Header = 1, Volume = 2, Test = 3, Close = 4 };
  struct MenuRow {
    std::string Label;
    RowKind Kind = RowKind::Header;
    bool Selected = false;
    std::function<void()> OnTap;
  };

  static constexpr int ICON_SIZE = 34, TITLE_H = 20, PAD = 8;
  static constexpr int H_ITEM = 21, H_HEADER = 19, H_VOLUME = 33, H_TEST = 25, H_CLOSE = 25, BOTTOM_PAD = 6;
  static constexpr int64_t SPEAKING_HOLD_MS = 400, FLASH_MS = 130;
  static constexpr int DRAG_START_PX = 8;
  static constexpr size_t SDK_REASON_CHARS = 54;
  static constexpr float FOCUS_WAIT_S = 2.0f, PERMISSION_POLL_S = 2.5f, PERMISSION_POLL_EVERY_S = 0.15f;
  static constexpr uint32_t COL_BODY = 0x111826, COL_TITLE_BG = 0x1B2438, COL_GOLD = 0xE0B458,
                            COL_GOLD_BRIGHT = 0xF2C14E, COL_GOLD_DARK = 0x8A6520, COL_GOLD_DEEP = 0x6B4A12,
                            COL_BTN_BLUE = 0x1E3050, COL_BTN_BLUE_BD = 0x5070A0, COL_BTN_REC = 0x5A1818,
                            COL_BTN_REC_BD = 0xD05050, COL_BTN_GOLD_TOP = 0xE8B84E, COL_BTN_GOLD_BOT = 0xC08C1E;

  VoiceUI(VoiceBootstrap& boot, VoiceAudio& audio, VoiceDevices& devices, IVoiceGame& game, IVoiceScreen& screen,
          IMicPermission& permission);

  // The HUD, then the panel when it is open (the game screen, translation reset).
  void paint(mGraphics& g);
  // The muted-microphone mark beside a member's name, centred at (x, y).
  void paintMuteIcon(mGraphics& g, int x, int y);
  // The game screen's touch handling: true when voice took this step's touch (always while
  // the panel is open).
  bool handleTouch();

  void toggleMic() override;
  bool isMicAuthorized() const override;
  void toggleSpeaker();
  void openSettings();
  void closeMenu();
  void tapMenu();
  void onDeny(int8_t reason);
  void onJoinFailed(const std::string& text);
  void onSpeaking(bool speaking);
  // The permission's answer, from the platform or the fallback wait; only the first counts.
  void onPermissionAnswer(bool granted);

  int hudX() const;
  int hudY() const;
  const std::vector<MenuRow>& rows() const { return menuRows; }

  bool micActive = false;
  bool speakerOn = true;
  int64_t speakingUntil = 0;
  bool menuOpen = false;
  std::vector<MenuRow> menuRows;
  std::vector<int> rowOff, rowHs;
  int contentH = 0;
  int panelX = 0, panelY = 0, panelW = 0, panelH = 0, viewH = 0;
  int scrollY = 0;
  int pressedRow = -1, flashRow = -1;
  int64_t flashUntil = 0;
  int dragLastY = 0;
  bool dragging = false;
  bool sliderActive = false;
  int sliderBarX = 0, sliderBarW = 0;
  bool isRequestingAndroidPermission = false;
  bool androidPermissionHandled = false;

 private:
  struct IconSet {
    std::optional<Image> micOn, micOff, loaOn, loaOff;
  };
  struct PanelHit;

  void loadIcons();
  void paintHud(mGraphics& g);
  void paintStatus(mGraphics& g, int x, int y);
  void paintMenu(mGraphics& g);
  void paintRow(mGraphics& g, int index, int left, int width, int ry);
  void paintVolumeBar(mGraphics& g, int x, int y, int w, int h, int percent);
  void paintButton(mGraphics& g, int left, int width, int ry, uint32_t fill, uint32_t frame);
  void buildRows();
  void addDeviceRows(const std::optional<std::vector<VoiceDevices::DeviceInfo>>& list, bool ready, bool output);
  void relayout();
  void clampScroll();
  int rowAt(int x, int y) const;
  bool onVolumeBar(int row, int x, int y) const;
  bool inPanel(int x, int y) const;
  bool onCloseBox(int x, int y) const;
  void runRow(int row);
  void joinWithRegistration();
  void startPermissionFallback();
  void sendMicState(int8_t state);
  bool inRoom() const;
  int64_t now() const;

  VoiceBootstrap& boot_;
  VoiceAudio& audio_;
  VoiceDevices& devices_;
  IVoiceGame& game_;
  IVoiceScreen& screen_;
  IMicPermission& permission_;
  bool iconsLoaded = false;
  IconSet icons_;
  mFont tahoma_7b_dark, tahoma_7b_green, tahoma_7b_yellow, tahoma_7b_red, tahoma_7b_white, tahoma_7_white,
      tahoma_7_grey;
};

}  // namespace kvo

#pragma once
// What the automation hub asks of the client around it: the device, the game screen's chat
// field and menus, the dialogs, the pointer for the shortcut buttons, and the fight's own
// operations. The shell provides it for its variant; tests record it.
#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/ButtonLayout.h"

namespace kvo {

// An entry of a hub menu: choosing it runs the hub's action with the payload.
struct HubMenuEntry {
  std::string caption;
  int32_t idAction = 0;
  std::any p;
};

// The pointer as the canvas last saw it (canvas units).
struct HubPointer {
  int32_t x = 0, y = 0;
  bool down = false;         // held now
  bool justDown = false;     // went down this step
  bool click = false;        // a tap (no drag) is under way
  bool justRelease = false;  // went up this step
};

class HubHost {
 public:
  virtual ~HubHost() = default;

  // ---- the device ----
  // A desktop build: no touch layout, no Vietnamese typing of our own.
  virtual bool isPC() const = 0;
  virtual bool isTouch() const = 0;
  virtual int32_t canvasWidth() const = 0;
  virtual int32_t canvasHeight() const = 0;

  // ---- screens, menus, the chat field ----
  virtual bool onGameScreen() const = 0;
  // A menu, dialog or panel is up: the shortcut buttons step aside.
  virtual bool popupShown() const = 0;
  virtual bool chatOpen() const = 0;
  // The game's menu with these entries (under a title when one is given).
  virtual void showMenu(std::vector<HubMenuEntry> entries, const std::string& title) = 0;
  // The chat field as a number prompt under this title; the answer comes back through the
  // game screen's chat handler.
  virtual void openPrompt(const std::string& title, const std::string& hint) = 0;
  // The chat field opened with this text in it.
  virtual void openChatWith(const std::string& text) = 0;
  // A line through the game screen's chat handler, as if the player had sent it.
  virtual void chatFromMe(const std::string& text) = 0;
  virtual void startWaitDlg() = 0;
  virtual void hidePanel() = 0;
  // The game screen's menu, if one is shown, goes.
  virtual void closeMenu() {}
  // The login screen takes the stored account and password.
  virtual void loginSetUserPass() = 0;
  // The on-screen stick on or off (stored as "analog").
  virtual void analogToolOption() = 0;

  // ---- the game screen's keys and fight ----
  // The q key is held (it stops the intrinsic reroll).
  virtual bool qHeld() const = 0;
  // The potion key: a restorative of the bag for what is short.
  virtual void doUseHP() = 0;
  // The confirm key, as if pressed (it chooses the menu's entry in focus).
  virtual void pressConfirm() {}
  // The own skills into the key slots and the on-screen slots, both sent to the server.
  virtual void loadSkillSlots() = 0;

  // Variant 2 (its workers' messages differ a little).
  virtual bool secondVariant() const { return false; }

  // ---- the map's camera ----
  // The game screen's camera offset (cmx, cmy): map minus camera is the screen position.
  virtual Point camera() const { return {}; }

  // ---- the pointer ----
  virtual HubPointer pointer() const = 0;
  // The tap or press was the hub's: the screen below does not get it.
  virtual void takePointer() = 0;
};

}  // namespace kvo

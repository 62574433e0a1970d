#pragma once
// What the game's actions ask of the interface above them: the wait notice, the key state
// and the tap marker, the part of the map in view, the OK dialog and menus, and whether the
// keys are the game's at all. The game screen provides it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/PopUp.h"

namespace kvo {

// A menu the game asks the screen to show: its entries, each with what choosing it does.
struct GameMenu {
  struct Entry {
    std::string caption;
    bool marked = false;  // shown set apart (an occupied slot)
    std::function<void()> choose;
  };
  std::string title;
  std::vector<Entry> entries;
};

class GameUi {
 public:
  virtual ~GameUi() = default;
  virtual void startWaitDlg() = 0;
  virtual void clearKeyHold() = 0;
  virtual void clearKeyPressed() = 0;
  // The own walk to a tapped point ended: the tap marker goes.
  virtual void walkEnded() = 0;
  // The part of the map the game screen shows (labels outside it do not count).
  virtual MapView view() const = 0;
  // The OK dialog with that text.
  virtual void showOk(const std::string& text) = 0;
  // A menu, opened at its first entry.
  virtual void showMenu(GameMenu menu) = 0;
  // The menu shown, if any, goes (an interface that shows none has nothing to do).
  virtual void closeMenu() {}
  // The chat field is open or the information dialog is locked: fire is not the game's.
  virtual bool inputBusy() const = 0;
  // A yes/no question is up.
  virtual bool yesNoShown() const = 0;
  // The device has a touch screen (the player menu of the side panel is for the others).
  virtual bool isTouch() const = 0;
  // The tap marker on a map object at (x, y).
  virtual void markObject(int32_t x, int32_t y) = 0;
};

}  // namespace kvo

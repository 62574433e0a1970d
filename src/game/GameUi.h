#pragma once
// What the game's actions ask of the interface above them: the wait notice, the key state
// and the tap marker, and the part of the map in view. The game screen provides it.
#include "world/PopUp.h"

namespace kvo {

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
};

}  // namespace kvo

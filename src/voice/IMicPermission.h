#pragma once
// The platform's microphone permission (Android's runtime permission "RECORD_AUDIO"). A
// desktop grants it always.
#include <functional>

namespace kvo {

class IMicPermission {
 public:
  virtual ~IMicPermission() = default;
  virtual bool isGranted() const = 0;
  // Asks the player. The answer may come later, from the platform's callback, or never; a
  // refusal that must not be asked again answers false as well.
  virtual void request(std::function<void(bool granted)> answer) = 0;
  // False while the platform's own dialog has the focus.
  virtual bool hasFocus() const { return true; }
};

class DesktopMicPermission final : public IMicPermission {
 public:
  bool isGranted() const override { return true; }
  void request(std::function<void(bool granted)> answer) override { answer(true); }
};

}  // namespace kvo

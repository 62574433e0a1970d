#pragma once
// What a scene's object implements; the engine calls it from its main thread only.
#include <cstdint>
#include <string>

namespace kvo {

enum class GuiEventType {
  Repaint,    // once per rendered frame, after the input events of that frame
  KeyDown,
  KeyUp,
  MouseDown,  // primary button (or a touch) went down
  MouseUp,
  MouseDrag,  // pointer moved with the primary button held
  MouseMove,  // pointer moved with no button held (hover)
  ScrollWheel,
  TextInput,  // UTF-8 text typed into an active text input (input methods included)
  FingerDown, // one finger of a touch screen (GuiEvent::finger tells them apart)
  FingerMove,
  FingerUp,
};

// The event of one GUI pass. Pointer positions are in the engine's convention: pixels,
// y measured from the bottom of the screen.
struct GuiEvent {
  GuiEventType type = GuiEventType::Repaint;
  int32_t keyCode = 0;  // SDL keycode for KeyDown / KeyUp
  float x = 0, y = 0;
  float scroll = 0;     // ScrollWheel: positive = wheel turned up (away from the user)
  int64_t finger = 0;   // Finger*
  std::string text;     // TextInput
};

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  // Before the object's first fixed step.
  virtual void start() {}
  // One fixed logic step (50 Hz scaled by the time scale).
  virtual void fixedUpdate() {}
  // One GUI pass: one per input event, then one with GuiEventType::Repaint per frame.
  virtual void onGUI(const GuiEvent& /*event*/) {}
  // The system paused (true) or resumed (false) the application.
  virtual void onApplicationPause(bool /*paused*/) {}
  // The application is quitting; the last call the object receives.
  virtual void onApplicationQuit() {}
};

}  // namespace kvo

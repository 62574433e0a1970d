#pragma once
// The engine facilities a variant uses: run loop, scenes, input, screen, time, preferences,
// directories, device facts and opening web addresses. One Engine per process; the
// backends ("sdl", "headless") differ only in where frames and input come from.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"

namespace kvo {

class FontLibrary;
class Preferences;
class mGraphics;

// Input state of the current frame, as the GUI passes see it. "This frame" flags are set
// by the frame's events and cleared when the next frame starts.
struct InputState {
  float pointerX = 0;  // pixels from the left
  float pointerY = 0;  // pixels from the BOTTOM (engine convention)
  bool primaryPressed = false;   // went down this frame
  bool primaryHeld = false;      // is down now
  bool primaryReleased = false;  // went up this frame
  bool anyKeyDown = false;       // some key is held now
  bool shiftHeld = false;        // either shift key
  float scrollAxis = 0;          // sum of this frame's wheel movement
  std::string textTyped;         // UTF-8 typed this frame while text input is active
};

// A scene is a named set of objects; loading it creates them through its factory.
using SceneFactory = std::function<std::vector<std::unique_ptr<Behaviour>>()>;

class SoundOutput;

class Engine {
 public:
  static constexpr int FIXED_STEP_MS = 20;  // 50 Hz at time scale 1

  virtual ~Engine() = default;

  // --- time ---
  virtual float timeScale() const = 0;
  virtual void setTimeScale(float scale) = 0;  // 0 stops the fixed steps
  virtual int targetFrameRate() const = 0;
  virtual void setTargetFrameRate(int fps) = 0;  // clamped to 1..1000
  virtual int64_t fixedStepCount() const = 0;    // fixed steps run so far
  virtual int64_t frameCount() const = 0;        // frames (repaint passes) run so far

  // --- screen ---
  virtual int screenWidth() const = 0;   // pixels
  virtual int screenHeight() const = 0;  // pixels
  // Window size and mode request; the headless backend simply adopts the size.
  virtual void setResolution(int width, int height, bool fullScreen) = 0;
  virtual bool fullScreen() const = 0;
  // The window's icon from a packaged picture; nothing where there is no window.
  virtual void setWindowIcon(const std::filesystem::path& /*picture*/) {}
  // Replays the drawing context's command list into the frame that is shown (and that a
  // screenshot captures). The variant in front calls it after drawing, in its repaint pass.
  virtual void present(const mGraphics& g) = 0;
  // Writes the last presented frame as PNG; false with a logged reason on failure.
  virtual bool saveScreenshot(const std::filesystem::path& file) = 0;

  // --- input ---
  virtual const InputState& input() const = 0;
  virtual void startTextInput() = 0;
  virtual void stopTextInput() = 0;
  virtual bool textInputActive() const = 0;

  // --- scenes ---
  virtual void registerScene(std::string name, SceneFactory factory) = 0;
  // Loads a registered scene next to those loaded; false (and logged) if unknown.
  virtual bool loadSceneAdditive(std::string_view name) = 0;
  // Names of the loaded scenes, in load order.
  virtual std::vector<std::string> loadedScenes() const = 0;

  // --- storage and resources ---
  virtual Preferences& preferences() = 0;
  virtual const std::filesystem::path& dataDir() const = 0;
  virtual const std::filesystem::path& resourcesDir() const = 0;
  virtual FontLibrary& fonts() = 0;
  // The one sound output of the process (both variants share the speaker).
  virtual SoundOutput& sound() = 0;

  // --- device ---
  virtual std::string deviceName() const = 0;              // host name
  virtual std::string deviceModel() const = 0;             // OS and machine
  virtual std::string deviceUniqueIdentifier() const = 0;  // stable, stored in preferences

  // --- application ---
  // Opens an http:// or https:// address in the system browser (no shell involved);
  // anything else is refused and logged. True when the browser was started.
  virtual bool openUrl(std::string_view url) = 0;
  virtual void requestQuit() = 0;
  virtual bool quitRequested() const = 0;
  // Delivers a pause (true) or resume (false) to every object, as the system would.
  virtual void notifyPause(bool paused) = 0;
};

}  // namespace kvo

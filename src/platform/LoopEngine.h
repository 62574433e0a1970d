#pragma once
// The Engine with its run loop; a backend supplies input and shows frames.
//
// One frame (runFrame):
//   1. take the backend's input and the injected input;
//   2. run the fixed steps that are due: 20 ms of scaled time each (time scale × elapsed
//      real or manual time, at most 1/3 s per frame so a stall never snowballs);
//   3. one GUI pass per input event, in order, then one repaint pass;
//   4. hand the presented frame to the backend.
// Objects of a scene loaded during a frame join at the next phase and get start() first.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/RawInput.h"

namespace kvo {

class Backend;

struct EngineConfig {
  std::filesystem::path dataDir;  // must exist and be writable (see DataDir.h)
  std::filesystem::path resourcesDir = KVO_ASSETS_DIR;
  std::filesystem::path fontRegular;  // empty: DejaVu Sans from fonts-dejavu-core
  std::filesystem::path fontBold;
  int width = 1024;
  int height = 600;
  // Headless only: time moves only through advanceClock (tests), or, in run(), by one frame
  // period per frame with no sleeping (fast deterministic runs). Installs the mSystem clock.
  bool manualClock = false;
  // Starts the browser for openUrl; empty: posix_spawnp("xdg-open", url). Tests replace it.
  std::function<bool(const std::string& url)> urlLauncher;
};

class LoopEngine : public Engine {
 public:
  enum class BackendKind { Sdl, Headless };

  // None, with one clear line in *error (missing font, resources dir, no display...).
  static std::unique_ptr<LoopEngine> create(BackendKind kind, EngineConfig config,
                                            std::string* error);
  ~LoopEngine() override;

  // --- driving the loop ---
  // Runs frames until quit (or the step limit), pacing at the target frame rate. The objects
  // stay as they are until shutdown(), so their state can still be read.
  void run();
  // Exactly one frame as described above.
  void runFrame();
  // Quits after this many fixed steps (0: no limit).
  void setStepLimit(int64_t steps) { stepLimit_ = steps; }
  // Manual clock only: moves time forward.
  void advanceClock(int64_t ms);
  int64_t clockMillis() const;
  // Queues input for the next frame, as if the backend had delivered it.
  void inject(RawInput input);
  // Manual clock in run(): while this says true (the client waits for a server), frames are
  // paced in real time, so an answer arrives after as many steps as it would in a real run.
  void setClockHold(std::function<bool()> hold) { clockHold_ = std::move(hold); }
  // Called with the fixed-step number before each fixed step runs (input scripts use it).
  void setBeforeFixedStep(std::function<void(int64_t step)> hook) { beforeFixedStep_ = std::move(hook); }
  // Loads the first scene (same as loadSceneAdditive on an empty engine).
  bool loadScene(std::string_view name) { return loadSceneAdditive(name); }
  // Calls onApplicationQuit on every object once, then drops them.
  void shutdown();

  // --- Engine ---
  float timeScale() const override { return timeScale_; }
  void setTimeScale(float scale) override;
  int targetFrameRate() const override { return targetFrameRate_; }
  void setTargetFrameRate(int fps) override;
  int64_t fixedStepCount() const override { return fixedSteps_; }
  int64_t frameCount() const override { return frames_; }
  int screenWidth() const override;
  int screenHeight() const override;
  void setResolution(int width, int height, bool fullScreen) override;
  bool fullScreen() const override;
  void setWindowIcon(const std::filesystem::path& picture) override;
  void present(const mGraphics& g) override;
  bool saveScreenshot(const std::filesystem::path& file) override;
  const InputState& input() const override { return input_; }
  void startTextInput() override;
  void stopTextInput() override;
  bool textInputActive() const override { return textInput_; }
  void registerScene(std::string name, SceneFactory factory) override;
  bool loadSceneAdditive(std::string_view name) override;
  std::vector<std::string> loadedScenes() const override;
  Preferences& preferences() override { return *preferences_; }
  const std::filesystem::path& dataDir() const override { return config_.dataDir; }
  const std::filesystem::path& resourcesDir() const override { return config_.resourcesDir; }
  FontLibrary& fonts() override { return *fonts_; }
  SoundOutput& sound() override;
  std::string deviceName() const override;
  std::string deviceModel() const override;
  std::string deviceUniqueIdentifier() const override;
  bool openUrl(std::string_view url) override;
  // Safe from a signal handler: it only sets a lock-free flag.
  void requestQuit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  void notifyPause(bool paused) override;

 private:
  LoopEngine(EngineConfig config, std::unique_ptr<FontLibrary> fonts);
  struct Object;
  struct SceneEntry;

  void adoptPendingObjects();
  void startNewObjects();
  // The time since the last frame counts at the time scale it passed under; the steps it
  // makes run after the new objects have started.
  void accumulate(int64_t elapsedMs);
  void runFixedSteps();
  void applyToState(const RawInput& in);
  std::optional<GuiEvent> toGuiEvent(const RawInput& in) const;
  void handleInput(const RawInput& in);
  // The window lost focus: every held key, finger and the held pointer are released.
  void letGoOfEverything();
  void guiPass(const GuiEvent& event);
  template <typename Fn> void forEachObject(Fn&& fn);

  EngineConfig config_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<Backend> backend_;
  // After the backend: the mixer closes before the window's SDL does.
  std::unique_ptr<SoundOutput> sound_;
  std::unique_ptr<Preferences> preferences_;

  float timeScale_ = 1.0f;
  int targetFrameRate_ = 30;
  int64_t fixedSteps_ = 0;
  int64_t frames_ = 0;
  int64_t stepLimit_ = 0;
  double accumulatorMs_ = 0;
  std::optional<int64_t> lastFrameMs_;
  std::atomic<int64_t> manualNowMs_{0};  // the game clock; other threads read it
  std::atomic<bool> quit_{false};
  bool shutDown_ = false;
  bool textInput_ = false;
  InputState input_;
  std::vector<int32_t> keysHeld_;
  std::map<int64_t, std::pair<float, float>> fingersHeld_;  // where each finger down is (pixels from the top)
  mutable std::string deviceId_;
  std::vector<RawInput> injected_;
  std::function<void(int64_t)> beforeFixedStep_;
  std::function<bool()> clockHold_;

  std::vector<std::pair<std::string, SceneFactory>> factories_;
  std::vector<std::string> loadedScenes_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<std::unique_ptr<Object>> pending_;
};

}  // namespace kvo

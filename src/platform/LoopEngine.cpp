/*
 * Runs the frame loop that drives the scene objects. Each frame turns elapsed time into fixed
 * steps, then collects window and injected input, updates the shared input state, passes each
 * resulting event to the objects, and ends with one general GUI pass before showing the picture.
 * Scene factories make the objects, which wait in a pending list until they can be adopted and
 * started between hooks. Time comes from the steady clock or from a manual one that the loop
 * itself advances. Shutdown takes effect once, at the latest from the destructor.
 */
#include "platform/LoopEngine.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

#include "platform/Device.h"
#include "platform/FontLibrary.h"
#include "platform/HeadlessBackend.h"
#include "platform/Preferences.h"
#include "platform/SdlBackend.h"
#include "platform/SoundOutput.h"
#include "platform/UrlOpener.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

constexpr int64_t MAX_FRAME_DELTA_MS = 333;  // longer stalls are not caught up
constexpr size_t MAX_TEXT_PER_FRAME = 4096;
constexpr const char* PREFERENCES_FILE = "prefs.json";

// A steady clock, so a change of the system's time cannot make a frame look long or negative.
int64_t steadyMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isShiftKey(int32_t key) { return key == SDLK_LSHIFT || key == SDLK_RSHIFT; }

}  // namespace

struct LoopEngine::Object {
  std::string scene;
  std::unique_ptr<Behaviour> behaviour;
  bool started = false;
};

// Gives null, with the reason in *error, when the resources, the fonts or the SDL window cannot be
// had. The backend comes last because it draws with the engine's fonts, and screen size, input and
// drawing all need it.
std::unique_ptr<LoopEngine> LoopEngine::create(BackendKind kind, EngineConfig config,
                                               std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(config.resourcesDir, ec)) {
    if (error) *error = "resources directory not found: " + config.resourcesDir.string();
    return nullptr;
  }
  auto fonts = FontLibrary::open(
      config.fontRegular.empty() ? FontLibrary::DEFAULT_REGULAR : config.fontRegular,
      config.fontBold.empty() ? FontLibrary::DEFAULT_BOLD : config.fontBold, error);
  if (!fonts) return nullptr;
  std::unique_ptr<LoopEngine> engine(new LoopEngine(std::move(config), std::move(fonts)));
  const int w = engine->config_.width, h = engine->config_.height;
  if (kind == BackendKind::Sdl) {
    engine->backend_ = SdlBackend::open(*engine->fonts_, w, h, error);
    if (!engine->backend_) return nullptr;
  } else {
    engine->backend_ = std::make_unique<HeadlessBackend>(*engine->fonts_, w, h);
  }
  if (engine->config_.manualClock) {
    LoopEngine* self = engine.get();
    // The clock function holds a bare pointer to this engine; the destructor takes it out again.
    mSystem::setClock([self] { return self->manualNowMs_.load(); });
  }
  return engine;
}

LoopEngine::LoopEngine(EngineConfig config, std::unique_ptr<FontLibrary> fonts)
    : config_(std::move(config)),
      fonts_(std::move(fonts)),
      preferences_(std::make_unique<Preferences>(config_.dataDir / PREFERENCES_FILE)) {}

LoopEngine::~LoopEngine() {
  // Objects get their quit hook while the manual clock still works; only then is the clock
  // function that reads this engine removed.
  shutdown();
  if (config_.manualClock) mSystem::setClock({});
}

SoundOutput& LoopEngine::sound() {
  if (!sound_) sound_ = std::make_unique<SoundOutput>();
  return *sound_;
}

int64_t LoopEngine::clockMillis() const {
  return config_.manualClock ? manualNowMs_.load() : steadyMillis();
}

void LoopEngine::advanceClock(int64_t ms) {
  // Zero and negative amounts are ignored, so manual time never runs backwards.
  if (config_.manualClock && ms > 0) manualNowMs_ += ms;
}

// Queued until runFrame collects input after the fixed steps. What a fixed step injects is handled
// in the same frame; what a GUI pass injects waits for the next one.
void LoopEngine::inject(RawInput input) { injected_.push_back(std::move(input)); }

void LoopEngine::setTimeScale(float scale) {
  // NaN and infinities fall back to normal speed, since clamp would let a NaN through into the
  // accumulator. A scale of 0 stops the fixed steps while GUI passes go on.
  timeScale_ = std::isfinite(scale) ? std::clamp(scale, 0.0f, 100.0f) : 1.0f;
}

// The upper bound keeps a frame at 1 ms or longer, so run() moves the manual clock forward every
// frame.
void LoopEngine::setTargetFrameRate(int fps) { targetFrameRate_ = std::clamp(fps, 1, 1000); }

// Every object hook is guarded: an error in one object never stops the loop.
template <typename Fn>
void LoopEngine::forEachObject(Fn&& fn) {
  // Goes by index because a hook that leads to startNewObjects() can grow the vector, which would
  // break iterators.
  for (size_t i = 0; i < objects_.size(); ++i) {
    try {
      fn(*objects_[i]->behaviour);
    } catch (const std::exception& e) {
      mSystem::logLoiNong("Engine." + objects_[i]->scene, e.what());
    } catch (...) {
      mSystem::logLoiNong("Engine." + objects_[i]->scene, "unknown error");
    }
  }
}

// Loading a scene only adds to pending_; moving the objects over here keeps the list from changing
// at the load itself, which may happen inside a hook.
void LoopEngine::adoptPendingObjects() {
  for (auto& object : pending_) objects_.push_back(std::move(object));
  pending_.clear();
}

// Runs before every round of hooks, so an object gets start() before any other call. One loaded
// during a round joins at the next.
void LoopEngine::startNewObjects() {
  adoptPendingObjects();
  for (size_t i = 0; i < objects_.size(); ++i) {
    // Refers to the object itself, not to its slot, so it stays valid if start() makes the vector
    // grow.
    Object& object = *objects_[i];
    if (object.started) continue;
    // Set before the call, so a start() that throws is not tried again and a nested call does not
    // repeat it.
    object.started = true;
    try {
      object.behaviour->start();
    } catch (const std::exception& e) {
      mSystem::logLoiNong("Engine.start." + object.scene, e.what());
    }
    adoptPendingObjects();  // a start() may load another scene
  }
}

void LoopEngine::accumulate(int64_t elapsedMs) {
  // Example: a stall of 1000 ms at scale 2 counts as 333 × 2 = 666 ms of game time.
  accumulatorMs_ += static_cast<double>(std::min(elapsedMs, MAX_FRAME_DELTA_MS)) * timeScale_;
}

// Spends the gathered time in whole steps and carries the rest to the next frame. If a step were
// 20 ms, 50 ms would give two steps and leave 10.
void LoopEngine::runFixedSteps() {
  while (accumulatorMs_ >= FIXED_STEP_MS && !quit_) {
    accumulatorMs_ -= FIXED_STEP_MS;
    // Gets the number of the step about to run, starting at 1, which is how ScriptPlayer matches
    // its events.
    if (beforeFixedStep_) beforeFixedStep_(fixedSteps_ + 1);
    startNewObjects();
    forEachObject([](Behaviour& b) { b.fixedUpdate(); });
    ++fixedSteps_;
    // A limit of 0 or less means none. Setting quit_ ends this loop as well as run().
    if (stepLimit_ > 0 && fixedSteps_ >= stepLimit_) quit_ = true;
  }
  // Drops the leftover part of a step, so that a pause does not bring the first step after it
  // forward.
  if (timeScale_ == 0) accumulatorMs_ = 0;
}

// Brings the polled input state up to date. It must run before toGuiEvent(), which reads the
// pointer position and the held button from it.
void LoopEngine::applyToState(const RawInput& in) {
  switch (in.kind) {
    case RawInput::Kind::PointerDown:
      // Pressed and released last for one frame, held until the release. A tap that falls within
      // one frame leaves both pressed and released set.
      input_.primaryPressed = input_.primaryHeld = true;
      break;
    case RawInput::Kind::PointerUp:
      input_.primaryHeld = false;
      input_.primaryReleased = true;
      break;
    case RawInput::Kind::KeyDown:
      // A repeated KeyDown is not added again, so the list has each key once.
      if (std::find(keysHeld_.begin(), keysHeld_.end(), in.keyCode) == keysHeld_.end()) {
        keysHeld_.push_back(in.keyCode);
      }
      break;
    case RawInput::Kind::KeyUp:
      std::erase(keysHeld_, in.keyCode);
      break;
    case RawInput::Kind::FingerDown:
      fingersHeld_[in.finger] = {in.x, in.y};
      break;
    case RawInput::Kind::FingerMove:
      if (auto held = fingersHeld_.find(in.finger); held != fingersHeld_.end()) held->second = {in.x, in.y};
      break;
    case RawInput::Kind::FingerUp:
      fingersHeld_.erase(in.finger);
      break;
    case RawInput::Kind::Text:
      // Text that would pass the limit is left out whole, so no UTF-8 character is cut in half.
      if (input_.textTyped.size() + in.text.size() <= MAX_TEXT_PER_FRAME) input_.textTyped += in.text;
      break;
    case RawInput::Kind::Scroll:
      // One NaN would spoil the sum for the rest of the frame.
      if (std::isfinite(in.scroll)) input_.scrollAxis += in.scroll;
      break;
    default:
      break;
  }
  if (in.kind == RawInput::Kind::PointerDown || in.kind == RawInput::Kind::PointerMove ||
      in.kind == RawInput::Kind::PointerUp) {
    input_.pointerX = in.x;
    // Raw input counts y from the top, the state from the bottom: on a screen 600 high, 100
    // becomes 500.
    input_.pointerY = static_cast<float>(screenHeight()) - in.y;
  }
  if (in.kind == RawInput::Kind::KeyDown || in.kind == RawInput::Kind::KeyUp) {
    input_.anyKeyDown = !keysHeld_.empty();
    const bool shiftKeyHeld = std::any_of(keysHeld_.begin(), keysHeld_.end(), isShiftKey);
    // For a shift key's own event only the held keys count, so releasing the last one clears the
    // flag whatever the event's shift mark says.
    input_.shiftHeld = shiftKeyHeld || (in.shift && !isShiftKey(in.keyCode));
  }
}

void LoopEngine::guiPass(const GuiEvent& event) {
  forEachObject([&](Behaviour& b) { b.onGUI(event); });
}

// Translates raw input for the objects; none for kinds that have no GUI event. Pointer positions
// come from the state, already flipped, while a finger brings its own and is flipped here.
std::optional<GuiEvent> LoopEngine::toGuiEvent(const RawInput& in) const {
  GuiEvent e;
  e.x = input_.pointerX;
  e.y = input_.pointerY;
  switch (in.kind) {
    case RawInput::Kind::PointerDown: e.type = GuiEventType::MouseDown; break;
    case RawInput::Kind::PointerUp: e.type = GuiEventType::MouseUp; break;
    case RawInput::Kind::PointerMove:
      // Depends on the button state, so a move counts as a drag from the press until the release.
      e.type = input_.primaryHeld ? GuiEventType::MouseDrag : GuiEventType::MouseMove;
      break;
    case RawInput::Kind::KeyDown: e.type = GuiEventType::KeyDown; e.keyCode = in.keyCode; break;
    case RawInput::Kind::KeyUp: e.type = GuiEventType::KeyUp; e.keyCode = in.keyCode; break;
    case RawInput::Kind::Text:
      if (!textInput_) return std::nullopt;
      e.type = GuiEventType::TextInput;
      e.text = in.text;
      break;
    case RawInput::Kind::Scroll: e.type = GuiEventType::ScrollWheel; e.scroll = in.scroll; break;
    case RawInput::Kind::FingerDown:
    case RawInput::Kind::FingerMove:
    case RawInput::Kind::FingerUp:
      e.type = in.kind == RawInput::Kind::FingerDown ? GuiEventType::FingerDown
               : in.kind == RawInput::Kind::FingerUp ? GuiEventType::FingerUp
                                                     : GuiEventType::FingerMove;
      e.finger = in.finger;
      e.x = in.x;
      e.y = static_cast<float>(screenHeight()) - in.y;
      break;
    default: return std::nullopt;
  }
  return e;
}

// Handles one raw event in a fixed order: window events end here, text without an active field is
// dropped, then the state changes and the objects get the GUI event. Objects therefore see the new
// state from inside onGUI.
void LoopEngine::handleInput(const RawInput& in) {
  switch (in.kind) {
    case RawInput::Kind::Quit: requestQuit(); return;
    case RawInput::Kind::Pause: notifyPause(true); return;
    case RawInput::Kind::Resume: notifyPause(false); return;
    case RawInput::Kind::FocusLost: letGoOfEverything(); return;
    default: break;
  }
  if (in.kind == RawInput::Kind::Text && !textInput_) return;  // typed into nothing
  if (in.kind == RawInput::Kind::FingerUp && (std::isnan(in.x) || std::isnan(in.y))) {
    // Lifted where it was; a finger that was never down lifts nothing.
    const auto held = fingersHeld_.find(in.finger);
    if (held == fingersHeld_.end()) return;
    // The stored position is still raw, counted from the top, so it goes back in without a flip.
    return handleInput(RawInput::touch(in.kind, in.finger, held->second.first, held->second.second));
  }
  applyToState(in);
  if (auto event = toGuiEvent(in)) guiPass(*event);
}

void LoopEngine::letGoOfEverything() {
  // Each held key, finger and a held pointer are released as if the player had let go.
  const std::vector<int32_t> keys = keysHeld_;
  // Walks a copy, because each KeyUp removes its key from keysHeld_. The fingers below are copied
  // for the same reason.
  for (int32_t code : keys) handleInput(RawInput::key(RawInput::Kind::KeyUp, code));
  const auto fingers = fingersHeld_;
  for (const auto& [finger, at] : fingers) handleInput(RawInput::touch(RawInput::Kind::FingerUp, finger, at.first, at.second));
  if (input_.primaryHeld) {
    // The stored y counts from the bottom and applyToState() will flip it again, so it is turned
    // back first: at height 600, 500 goes in as 100 and ends as 500.
    handleInput(RawInput::pointer(RawInput::Kind::PointerUp, input_.pointerX,
                                  static_cast<float>(screenHeight()) - input_.pointerY));
  }
}

void LoopEngine::runFrame() {
  const int64_t now = clockMillis();
  // The first frame has nothing to measure from and counts as 0 ms, as does a clock that went
  // back.
  const int64_t elapsed = lastFrameMs_ ? std::max<int64_t>(0, now - *lastFrameMs_) : 0;
  lastFrameMs_ = now;

  accumulate(elapsed);
  startNewObjects();
  runFixedSteps();

  // Cleared after the fixed steps and before new input, so fixedUpdate() sees the presses,
  // scrolling and text of the previous frame while the GUI passes see this frame's.
  input_.primaryPressed = input_.primaryReleased = false;
  input_.scrollAxis = 0;
  input_.textTyped.clear();
  std::vector<RawInput> events;
  backend_->poll(events);
  // Injected events follow the window's own and include those a script added in this frame's fixed
  // steps.
  for (auto& in : injected_) events.push_back(std::move(in));
  injected_.clear();

  for (const auto& in : events) {
    // Handling one event may load a scene; its objects start before the next event reaches them.
    startNewObjects();
    handleInput(in);
  }
  startNewObjects();
  guiPass(GuiEvent{});
  ++frames_;
  backend_->show();
}

void LoopEngine::run() {
  double periodRemainder = 0;
  while (!quit_) {
    const int64_t frameStart = clockMillis();
    runFrame();
    if (quit_) break;
    // Carries the fraction of a millisecond over, so the average rate holds. At 60 frames a second
    // the first frame gets 16 ms and leaves 0.67, the second gets 17 and leaves 0.33.
    const double period = 1000.0 / targetFrameRate_ + periodRemainder;
    const auto wholeMs = static_cast<int64_t>(period);
    periodRemainder = period - static_cast<double>(wholeMs);
    if (config_.manualClock) {
      // The manual clock normally runs as fast as frames can be made; while the hold function says
      // so, each frame also takes its real time.
      if (clockHold_ && clockHold_()) std::this_thread::sleep_for(std::chrono::milliseconds(wholeMs));
      advanceClock(wholeMs);
    } else {
      // Measured from the start of the frame, so the work done is part of the period and a slow
      // frame does not wait.
      const int64_t wait = frameStart + wholeMs - clockMillis();
      if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
  }
}

void LoopEngine::shutdown() {
  if (shutDown_) return;
  // Set first, so that a quit hook calling this again returns at once and scenes can no longer be
  // loaded.
  shutDown_ = true;
  // Objects still waiting are started, so each one adopted has had start() before its quit hook.
  startNewObjects();
  forEachObject([](Behaviour& b) { b.onApplicationQuit(); });
  pending_.clear();
  while (!objects_.empty()) objects_.pop_back();  // newest first
  // Saved last, since quit hooks and destructors may still change the preferences.
  if (preferences_->dirty()) preferences_->save();
}

int LoopEngine::screenWidth() const { return backend_->width(); }

int LoopEngine::screenHeight() const { return backend_->height(); }

void LoopEngine::setResolution(int width, int height, bool fullScreen) {
  backend_->resize(width, height, fullScreen);
}

bool LoopEngine::fullScreen() const { return backend_->fullScreen(); }

void LoopEngine::setWindowIcon(const std::filesystem::path& picture) { backend_->setIcon(picture); }

void LoopEngine::present(const mGraphics& g) { backend_->render(g); }

bool LoopEngine::saveScreenshot(const std::filesystem::path& file) {
  std::string error;
  if (backend_->savePng(file, &error)) return true;
  mSystem::error("screenshot: " + error);
  return false;
}

void LoopEngine::startTextInput() {
  // The flag decides whether typed text counts at all: without it handleInput() drops the text
  // before it reaches state or objects.
  textInput_ = true;
  backend_->startTextInput();
}

void LoopEngine::stopTextInput() {
  textInput_ = false;
  backend_->stopTextInput();
}

// A name registered again gets the new factory; objects already made from the old one stay.
void LoopEngine::registerScene(std::string name, SceneFactory factory) {
  for (auto& [known, f] : factories_) {
    if (known == name) {
      f = std::move(factory);
      return;
    }
  }
  factories_.emplace_back(std::move(name), std::move(factory));
}

// Makes the scene's objects but does not start them; that happens at the next startNewObjects().
// False for an unknown name or after shutdown.
bool LoopEngine::loadSceneAdditive(std::string_view name) {
  auto it = std::find_if(factories_.begin(), factories_.end(),
                         [&](const auto& entry) { return entry.first == name; });
  if (it == factories_.end()) {
    mSystem::warn("scene not found: " + std::string(name));
    return false;
  }
  if (shutDown_) return false;
  // Noted before the factory runs, so the name is listed even if the factory throws, and once more
  // for each further load.
  loadedScenes_.emplace_back(name);
  std::vector<std::unique_ptr<Behaviour>> made;
  try {
    made = it->second();
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Engine.load." + std::string(name), e.what());
  }
  for (auto& behaviour : made) {
    if (!behaviour) continue;
    auto object = std::make_unique<Object>();
    object->scene = std::string(name);
    object->behaviour = std::move(behaviour);
    pending_.push_back(std::move(object));
  }
  return true;
}

std::vector<std::string> LoopEngine::loadedScenes() const { return loadedScenes_; }

std::string LoopEngine::deviceName() const { return hostDeviceName(); }

std::string LoopEngine::deviceModel() const { return hostDeviceModel(); }

std::string LoopEngine::deviceUniqueIdentifier() const {
  // Looked up at the first call and then kept, so later calls do not touch the preferences.
  if (deviceId_.empty()) deviceId_ = storedDeviceId(*preferences_);
  return deviceId_;
}

bool LoopEngine::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    mSystem::warn("openUrl: refused (only http and https addresses open): " +
                 std::string(url.substr(0, 200)));
    return false;
  }
  const std::string address(url);
  // A configured launcher takes the place of the browser and gets only addresses that passed the
  // check above.
  return config_.urlLauncher ? config_.urlLauncher(address) : launchBrowser(address);
}

void LoopEngine::notifyPause(bool paused) {
  // Objects from a scene just loaded are started first, so none is told of a pause before its
  // start().
  startNewObjects();
  forEachObject([paused](Behaviour& b) { b.onApplicationPause(paused); });
}

}  // namespace kvo

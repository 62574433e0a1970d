// Main's engine hooks: start-up, the fixed step, the GUI pass, input, pause and quit.
#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/FeatureRegistry.h"
#include "net/NetConfig.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/ThreadName.h"
#include "platform/base/mSystem.h"
#include "shell/CanvasLayer.h"
#include "shell/Fonts.h"
#include "shell/CanvasLayer.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "protocol/ISessionControl.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "shell/MotherCanvas.h"
#include "shell/SplashScr.h"
#include "shell/mScreen.h"
#include "storage/KhoDuLieu.h"
#include "storage/PreferenceSource.h"
#include "storage/Rms.h"
#include "text/MyKeyMap.h"
#include "shell/game/GameScr.h"
#include "automation/ModFunc.h"

namespace kvo {
namespace {

// A compile-time constant rather than a macro, so both sides of each test on it must still compile
// on every platform.
constexpr bool kMobileBuild =
#if defined(__ANDROID__)
    true;
#else
    false;
#endif

// The engine's stored preferences as the record store reads them (old hex records).
class EnginePreferenceSource final : public PreferenceSource {
 public:
  explicit EnginePreferenceSource(Preferences& prefs) : prefs_(prefs) {}
  std::optional<std::string> getString(std::string_view key) override {
    // An absent key comes back as nullopt, so the caller can tell it from a key stored with an
    // empty value.
    if (!prefs_.hasKey(key)) return std::nullopt;
    return prefs_.getString(key);
  }
  void deleteKey(std::string_view key) override {
    prefs_.deleteKey(key);
    prefs_.save();
  }
  void deleteAll() override {
    prefs_.deleteAll();
    prefs_.save();
  }

 private:
  Preferences& prefs_;
};

// One of the rate counters: `count` in the current second, `last` in the last full one.
void countRate(int32_t& count, int32_t& last, int64_t& since, int64_t now) {
  // The window closes only when a call arrives more than 1000 ms after `since`. With `since` at
  // 5000, a call at 6000 still counts; one at 6001 moves the total to `last` and becomes the first
  // of the new window. A gap in the calls therefore stretches the window.
  if (count != 0 && now - since > 1000) {
    last = count;
    count = 0;
    since = now;
  }
  if (count == 0) since = now;
  ++count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Accessors

Rms& Main::rms() {
  if (!rms_) {
    // The adapter only borrows the engine's preferences, so the engine must outlive the record
    // store that keeps it.
    auto prefs = std::make_shared<EnginePreferenceSource>(engine_.preferences());
    rms_ = std::make_unique<Rms>(info_.recordSuffix,
                                 KhoDuLieu::forDataDir(engine_.dataDir(), std::move(prefs)));
  }
  return *rms_;
}

const Fonts& Main::fonts() {
  if (!fonts_) fonts_ = std::make_unique<Fonts>(engine_.fonts());
  return *fonts_;
}

void Main::setMotherCanvas(std::unique_ptr<MotherCanvas> canvas) {
  motherCanvas_ = std::move(canvas);
}

mScreen& Main::splashScreen() {
  GameCanvas& c = gameCanvas();
  // The canvas owns the screen, so it lives as long as the canvas keeps it. splashScreenIfAny()
  // asks the same pointer without creating anything.
  if (!c.splashScr) c.splashScr = std::make_unique<SplashScr>(*this);
  return *c.splashScr;
}

mScreen* Main::splashScreenIfAny() { return gameCanvas().splashScr.get(); }

void Main::setSessions(std::unique_ptr<ISessionControl> main,
                       std::unique_ptr<ISessionControl> second) {
  // A null argument keeps the session already installed. Replacing one destroys the old object, so
  // a reference taken earlier from session() or session2() must not be kept across this call.
  if (main) session_ = std::move(main);
  if (second) session2_ = std::move(second);
}

bool Main::isFront() const { return management_->tab == info_.tab; }

// False on a desktop build even while text input is active there.
bool Main::isKeyboardVisible() const { return kMobileBuild && engine_.textInputActive(); }

ZoomPlatform Main::zoomPlatform() const {
  return ZoomPlatform{isWindowsPhone, isPC, isIPhone, isIpod};
}

// ---------------------------------------------------------------------------------------
// Start-up

void Main::start() {
  if (started) return;
  if (currentThreadName() != "Main") setCurrentThreadName("Main");
  mainThreadName = currentThreadName();
  NetConfig::Nap();
  rms().kho().KhoiTao();
  // A desktop with the touch layout is a mobile device to the game (the phone pad's slots, the
  // on-screen skills and stick); its window stays a desktop's.
  const bool touch = kMobileBuild || engine_.preferences().getInt(TOUCH_PREFERENCE) != 0;
  // These flags are opposites and steer later choices: a desktop with the touch layout has isPC
  // false, so checkInput() drops its wheel and hover events and the key map is set up with false.
  isIPhone = IphoneVersionApp = touch;
  isPC = !touch;
  started = true;
  modFunc().LoadGame();
  if (!kMobileBuild) {
    engine_.setWindowIcon(engine_.resourcesDir() / res / "x4" / "char" / "0.png");
    // Read back from the record doClearRMS() writes: 1 picks the small window, any other value the
    // large one.
    level = rms().loadRMSInt("levelScreenKN");
    if (level == 1) {
      engine_.setResolution(720, 320, false);
    } else {
      engine_.setResolution(1024, 600, false);
    }
  } else {
    engine_.setResolution(engine_.screenWidth(), engine_.screenHeight(), true);
    gameCanvas().isTouch = true;
  }
}

void Main::storeTouchLayout(Engine& engine, bool on) {
  engine.preferences().setInt(TOUCH_PREFERENCE, on ? 1 : 0);
  // Saved at once for the next start; the flags start() has already set do not change.
  engine.preferences().save();
}

void Main::followScreenSize() {
  MotherCanvas* mother = motherCanvas();
  // Does nothing until setsizeChange() has built the midlet and its canvases.
  if (mother == nullptr || !midlet_ || midlet_->gameCanvas == nullptr) return;
  const int w = engine_.screenWidth(), h = engine_.screenHeight();
  // Runs each step but calls the canvas only when the sizes differ, so it relies on the mother
  // canvas taking on the new size; otherwise the resize would repeat every step.
  if (w != mother->getWidth() || h != mother->getHeight()) midlet_->gameCanvas->screenResized(w, h);
}

void Main::setsizeChange() {
  // fixedUpdate() calls this on every step after the warm-up; isRun lets the body run once.
  if (isRun) return;
  mSystem::debug("Init Scale GUI: Screen.w=" + std::to_string(engine_.screenWidth()) +
               " Screen.h=" + std::to_string(engine_.screenHeight()));
  IMEI = !kMobileBuild ? engine_.deviceUniqueIdentifier() : GetMacAddress();
  typeClient = isWindowsPhone ? WINDOWSPHONE : PC_VERSION;
  midlet_ = std::make_unique<GameMidlet>(*this);
  // The midlet is stored in midlet_ before initGame() runs, so code called from there can already
  // reach it through midlet().
  midlet_->initGame();
  key_.mapKeyPC(isPC);
  isRun = true;
}

// ---------------------------------------------------------------------------------------
// Frame

void Main::fixedUpdate() {
  // Stands before the warm-up return, so the record store is served from the very first step.
  rms().update();
  // Steps 1 to 9 end here; the tenth does the set-up and is also the first full step.
  if (++count < WARM_UP_STEPS) return;
  countRate(up, upmax, timeup, mSystem::currentTimeMillis());
  // The set-up must come before followScreenSize() and the canvas update, which both need the
  // midlet it creates.
  setsizeChange();
  followScreenSize();
  ++updateCount;
  if (midlet_ && midlet_->gameCanvas != nullptr) midlet_->gameCanvas->update();
  // Wraps within 0 to 8 as long as the pace is not negative: from 8, a pace of 1 gives 0.
  f = (f + modFunc().PaceBuoc()) % 9;
}

void Main::onGUI(const GuiEvent& event) {
  if (count < WARM_UP_STEPS) return;
  countRate(fps, max, timefps, mSystem::currentTimeMillis());
  if (isFront()) checkInput(event);
  // Both sessions are updated on each event, whichever variant is in front, so a variant in the
  // background keeps its connections going.
  session().update();
  session2().update();
  // Asked again because the input or a session update above may have switched the tab.
  if (!isFront()) return;
  // Painting may run at most one frame ahead of the updates. With both counts at 5 a repaint goes
  // through and makes paintCount 6; the next one is skipped until updateCount reaches 6.
  if (event.type != GuiEventType::Repaint || paintCount > updateCount) return;
  g_.resetDem();
  g_.xoaDanhSachLenh();
  if (midlet_ && midlet_->gameCanvas != nullptr) {
    GameCanvas& canvas = *midlet_->gameCanvas;
    canvas.paint(g_);
    // The features' overlays (variant 1's voice HUD) over the game screen.
    if (dynamic_cast<GameScr*>(canvas.currentScreen)) {
      // Cancels whatever translation the canvas left behind, so the overlays draw from the
      // screen's origin.
      g_.translate(-g_.getTranslateX(), -g_.getTranslateY());
      features_->paintOverlays(g_);
    }
  }
  engine_.present(g_);
  ++paintCount;
  g_.reset();
}

void Main::checkInput(const GuiEvent& event) {
  // Input is dropped until setsizeChange() has finished.
  if (!isRun) return;
  GameCanvas& c = gameCanvas();
  // At least 1, because it divides the coordinates below.
  const int zoom = std::max(1, g_.zoomLevel);
  auto toCanvas = [&](float px, float py) {
    const int x = static_cast<int>(px) / zoom;
    // Event y runs from the bottom edge, canvas y from the top. With a height of 600, a zoom of 2
    // and py at 100, the result is 250 plus the keyboard offset.
    const int y = static_cast<int>(engine_.screenHeight() - py) / zoom + g_.addYWhenOpenKeyBoard;
    lastMousePos = {static_cast<float>(x), static_cast<float>(y)};
    return std::pair{x, y};
  };
  switch (event.type) {
    case GuiEventType::MouseDown:
    case GuiEventType::FingerDown: {
      auto [x, y] = toCanvas(event.x, event.y);
      // The mouse goes in as one more finger with a fixed id, so clicks and touches share one path
      // in the canvas.
      c.touchDown(event.type == GuiEventType::FingerDown ? event.finger : GameCanvas::MOUSE_FINGER, x, y);
      break;
    }
    case GuiEventType::MouseDrag:
    case GuiEventType::FingerMove: {
      auto [x, y] = toCanvas(event.x, event.y);
      c.touchMoved(event.type == GuiEventType::FingerMove ? event.finger : GameCanvas::MOUSE_FINGER, x, y);
      break;
    }
    case GuiEventType::MouseUp:
    case GuiEventType::FingerUp: {
      auto [x, y] = toCanvas(event.x, event.y);
      c.touchUp(event.type == GuiEventType::FingerUp ? event.finger : GameCanvas::MOUSE_FINGER, x, y);
      break;
    }
    case GuiEventType::KeyDown: {
      int32_t code = MyKeyMap::map(event.keyCode);
      if (engine_.input().shiftHeld) {
        // With shift held these two keys give the ASCII codes of '_' and '@' in place of the
        // mapped code.
        if (event.keyCode == SDLK_MINUS) code = 95;
        if (event.keyCode == SDLK_2) code = 64;
      }
      // A code of 0 means the key has no mapping, and nothing is sent.
      if (code != 0) c.keyPressedz(code);
      break;
    }
    case GuiEventType::KeyUp: {
      const int32_t code = MyKeyMap::map(event.keyCode);
      if (code != 0) c.keyReleasedz(code);
      break;
    }
    case GuiEventType::TextInput:
      // Text typed while a dialog or the menu is open is discarded, not kept for the screen below.
      if (c.currentDialog != nullptr || (c.menu && c.menu->isShown())) break;
      // A layer's open input line (the panel's chat line) takes the text first.
      if (c.panel != nullptr && c.panel->takeText(event.text)) break;
      if (c.currentScreen != nullptr) c.currentScreen->onTextInput(event.text);
      break;
    case GuiEventType::ScrollWheel:
      if (isPC) c.scrollMouse(static_cast<int>(event.scroll));
      break;
    case GuiEventType::MouseMove:
      if (isPC) {
        auto [x, y] = toCanvas(event.x, event.y);
        c.pointerMouse(x, y);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Pause and quit

void Main::onApplicationPause(bool paused) {
  isResume = false;
  // Only a pause during a wait sets the flag, and nothing here clears it, so each later pause or
  // resume would also end in exit().
  if (paused && isRun && gameCanvas().isWaiting()) isQuitApp = true;
  if (!paused) isResume = true;
  closeKeyBoard();
  if (isQuitApp) exit();
}

void Main::onApplicationQuit() {
  // bRun goes down before the sessions close. exit() takes this same path on a desktop.
  gameCanvas().bRun = false;
  session().close();
  session2().close();
  if (!kMobileBuild) engine_.requestQuit();
}

void Main::exit() {
  if (!kMobileBuild) {
    onApplicationQuit();
  } else {
    // A mobile build only lowers this flag; the sessions are left open here.
    a = 0;
  }
}

void Main::closeKeyBoard() {
  if (engine_.textInputActive()) engine_.stopTextInput();
}

void Main::doClearRMS() {
  if (kMobileBuild) return;
  // Deletes nothing: it stores the zoom level and, with it, the window level, and only when the
  // zoom differs from the stored one. A changed `level` alone is not written.
  if (rms().loadRMSInt("lastZoomlevel") != g_.zoomLevel) {
    rms().saveRMSInt("lastZoomlevel", g_.zoomLevel);
    rms().saveRMSInt("levelScreenKN", level);
  }
}

std::string Main::GetMacAddress() const {
  std::error_code ec;
  // Sorted, because directory order is unspecified; the same interfaces then give the same address
  // on each start.
  std::set<std::filesystem::path> interfaces;
  // With the error code, a directory that can't be opened gives an empty loop instead of an
  // exception, and the result is an empty string.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
    interfaces.insert(entry.path());
  }
  for (const auto& dir : interfaces) {
    std::ifstream in(dir / "address");
    std::string address;
    if (!std::getline(in, address)) continue;
    // Skips addresses such as 00:00:00:00:00:00, which the loopback interface reports and which
    // would not tell devices apart.
    const bool allZero = address.find_first_not_of("0:") == std::string::npos;
    if (!address.empty() && !allZero) return address;
  }
  return {};
}

void Main::OnHideApp(bool isGameShown) { engine_.setTimeScale(isGameShown ? 1.0f : 0.0f); }

void Main::clearAllRecords() { rms().clearAll(); }

}  // namespace kvo

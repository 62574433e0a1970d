/*
 * Wires one ModFunc to in-memory collaborators, so a test sets the model or the host, moves the
 * clock, calls Update or onEvent and reads the outcome. Sent commands are read from v.sent,
 * notices through lastInfo, and requests to the interface from host. The collaborators are handed
 * the same world, tile map and service out of v, so a change made there by a test is meant for all
 * of them. Members are constructed in declaration order and depend on it. The engine and the hub
 * come last, in the constructor body, because the engine needs its directory and the hub needs the
 * engine.
 */
#pragma once
// The automation hub over a handlers' model and outbox (dispatch::Harness), a headless
// manual-clock engine and a host that records what the hub asks of the interface: the hub's
// features run without a screen and their requests are read back as bytes.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/AutoXmap.h"
#include "automation/HubHost.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "game/Actions.h"
#include "game/Fighting.h"
#include "game/GameUi.h"
#include "platform/LoopEngine.h"
#include "protocol/support/HandlerHarness.h"
#include "text/T1.h"
#include "text/mResources.h"
#include "world/Pace.h"

namespace kvo::test {

// Answers as a 640 by 360 desktop without popup or chat. Menus, prompt titles and pointer takes
// are kept; the other requests are dropped without a trace.
class RecordingHubHost : public HubHost {
 public:
  bool isPC() const override { return true; }
  bool isTouch() const override { return false; }
  int32_t canvasWidth() const override { return 640; }
  int32_t canvasHeight() const override { return 360; }
  bool onGameScreen() const override { return gameScreen; }
  bool popupShown() const override { return false; }
  bool chatOpen() const override { return false; }
  void showMenu(std::vector<HubMenuEntry> entries, const std::string&) override { menus.push_back(std::move(entries)); }
  void openPrompt(const std::string& title, const std::string&) override { prompts.push_back(title); }
  void openChatWith(const std::string&) override {}
  void chatFromMe(const std::string&) override {}
  void startWaitDlg() override {}
  void hidePanel() override {}
  void loginSetUserPass() override {}
  void analogToolOption() override {}
  bool qHeld() const override { return q; }
  void doUseHP() override {}
  void loadSkillSlots() override {}
  HubPointer pointer() const override { return pointerNow; }
  // Only counts: pointerNow keeps its value, so pointer() repeats it until the test changes it.
  void takePointer() override { ++pointerTaken; }

  bool q = false;
  HubPointer pointerNow;
  int pointerTaken = 0;
  bool gameScreen = true;
  std::vector<std::vector<HubMenuEntry>> menus;
  std::vector<std::string> prompts;
};

// Ignores what it is told and reports neither busy input nor an open question, so no answer from
// here holds an action back.
class NoUi : public GameUi {
 public:
  void startWaitDlg() override {}
  void clearKeyHold() override {}
  void clearKeyPressed() override {}
  void walkEnded() override {}
  MapView view() const override { return {0, 0, 1000, 300}; }
  void showOk(const std::string&) override {}
  void showMenu(GameMenu) override {}
  bool inputBusy() const override { return false; }
  bool yesNoShown() const override { return false; }
  bool isTouch() const override { return false; }
  void markObject(int32_t, int32_t) override {}
};

class HubHarness {
 public:
  // secondVariant: the hub of the second variant.
  explicit HubHarness(bool secondVariant = false) {
    T1::load(texts, {});
    // The process id separates test programs running side by side, and the object's address
    // separates harnesses alive together in one program.
    root_ = std::filesystem::temp_directory_path() / ("kvo-hub-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(root_);
    EngineConfig config;
    config.dataDir = root_;
    config.resourcesDir = root_;
    config.manualClock = true;
    std::string error;
    engine = LoopEngine::create(LoopEngine::BackendKind::Headless, config, &error);
    if (!engine) throw std::runtime_error("no headless engine: " + error);
    // The records go in as a callable that asks v on each call, unlike the parts beside it, which
    // are passed directly.
    mod = std::make_unique<ModFunc>(HubParts{*engine, [this]() -> Rms& { return v.records(); }, v.world, v.mapState,
                                             v.tileMap, v.service, actions, fighting, pace, v.ui(), pickMob, autoXmap,
                                             host, secondVariant});
    mod->canUpdate = true;
  }
  ~HubHarness() {
    // The hub was given a reference to the engine, so it goes first, and the directory goes after
    // the engine configured with it. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    mod.reset();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // The clock moves by `ms`.
  void advance(int64_t ms) { engine->advanceClock(ms); }
  int64_t now() const { return mSystem::currentTimeMillis(); }
  const std::string& lastInfo() { return v.map().info1.last(); }

  dispatch::Harness v;
  mResources texts;
  NoUi ui;
  std::atomic<bool> held{false};
  Pace pace;
  Actions actions{v.world, v.mapState, v.tileMap, v.popUps, v.service, held, ui};
  Fighting fighting{v.world, v.mapState, v.tileMap, v.popUps, v.service, actions, ui, texts};
  // mod is still null while this member is constructed. The lambda puts off the dereference until
  // travel asks for the hub, which must not happen before the constructor body has set it.
  AutoXmap autoXmap{TravelParts{v.world, v.mapState, v.tileMap, v.popUps, v.service, actions, v.ui(), ui, held,
                                [this]() -> ModFunc& { return *mod; }}};
  PickMob pickMob{autoXmap};
  RecordingHubHost host;
  std::unique_ptr<LoopEngine> engine;
  std::unique_ptr<ModFunc> mod;

 private:
  std::filesystem::path root_;
};

}  // namespace kvo::test

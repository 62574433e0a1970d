/*
 * Sets up the game side of the process and answers questions about it. The constructor only
 * registers one factory per scene; a variant comes into being when the engine runs its factory,
 * which stores the Main here and hands the engine a behaviour that forwards to it. The voice and
 * play state switches are read inside the factories, so they must be set before the scene is
 * loaded.
 */
#include "shell/Application.h"

#include <cxxabi.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "net/NetConfig.h"
#include "shell/PlatformNetPreferences.h"
#include "platform/Engine.h"
#include "shell/GameCanvas.h"
#include "game/FeatureRegistry.h"
#include "shell/Main.h"
#include "shell/PlayState.h"
#include "shell/VoiceClient.h"
#include "shell/mScreen.h"

namespace kvo {
namespace {

// What the engine owns for a variant: every call goes to the Main the application owns.
class VariantBehaviour final : public Behaviour {
 public:
  // Keeps only a reference, so the Main must outlive this behaviour.
  explicit VariantBehaviour(Main& main) : main_(main) {}
  void start() override { main_.start(); }
  void fixedUpdate() override { main_.fixedUpdate(); }
  void onGUI(const GuiEvent& event) override { main_.onGUI(event); }
  void onApplicationPause(bool paused) override { main_.onApplicationPause(paused); }
  void onApplicationQuit() override { main_.onApplicationQuit(); }

 private:
  Main& main_;
};

// "kvo::SplashScr" -> "SplashScr".
std::string className(const mScreen& screen) {
  const char* mangled = typeid(screen).name();
  int status = 0;
  // Returns a malloc'd buffer or null, hence std::free() below, which accepts null. If demangling
  // fails, the raw type name is used.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

const char* tabName(TabType tab) { return tab == TabType::Tab1 ? "Tab1" : "Tab2"; }

}  // namespace

Application::Application(Engine& engine) : engine_(engine), management_(engine) {
  // The protocol choice is stored in the engine's preferences, shared by both variants.
  NetConfig::SetPreferences(std::make_shared<PlatformNetPreferences>(engine.preferences()));
  NetConfig::NapTlsDaLuu();
  registerScenes();
}

// NetConfig holds the preferences outside this object, so they are taken back before the
// application goes away.
Application::~Application() { NetConfig::SetPreferences(nullptr); }

void Application::registerScenes() {
  for (int index = 0; index < 2; ++index) {
    // Runs later and possibly more than once. It captures this, so the application must still
    // exist whenever the engine loads a scene.
    engine_.registerScene(management_.SceneNames[index], [this, index] {
      std::vector<std::unique_ptr<Behaviour>> objects;
      const TabType tab = management_.tabTypes[index];
      if (variants_[index]) {
        // A second copy of the scene's object: bring the living one to the front instead.
        management_.tab = tab;
        // The empty list gives the engine no second behaviour, which would otherwise drive the
        // same Main twice per step.
        return objects;
      }
      variants_[index] = std::make_unique<Main>(VariantInfo::forTab(tab), engine_, &management_);
      objects.push_back(std::make_unique<VariantBehaviour>(*variants_[index]));
      if (playState_) variants_[index]->addFeature(std::make_unique<PlayState>(*variants_[index]));
      // Voice is tied to the first variant. Loading the second one takes the other branch, which
      // does nothing in a run without voice.
      if (index == 0 && voiceEnabled_) {
        // The voice subsystem's engine object ("EOSVoice"), for the whole process.
        voice_ = std::make_unique<VoiceClient>(*variants_[0], engine_);
        objects.push_back(std::make_unique<VoiceDriver>(*voice_));
      } else if (voice_) {
        voice_->bootstrap().auth().Startup();  // already started: only logs
      }
      return objects;
    });
  }
}

bool Application::loadLaunchScene() {
  management_.tab = management_.tabTypes[0];
  return engine_.loadSceneAdditive(management_.SceneNames[0]);
}

Main* Application::variant(int index) const {
  if (index < 0 || index > 1) return nullptr;
  return variants_[index].get();
}

// The lower index wins if both variants report being in front.
Main* Application::frontVariant() const {
  for (const auto& v : variants_) {
    if (v && v->isFront()) return v.get();
  }
  return nullptr;
}

// Variants count from 1 here but from 0 in ChangeTab() and variant(): 2 becomes index 1. Other
// numbers are ignored.
void Application::switchToVariant(int variant) {
  if (variant == 1 || variant == 2) management_.ChangeTab(variant - 1);
}

int Application::frontZoomLevel() const {
  const Main* front = frontVariant();
  // A zoom of 1 stands in while no variant is in front.
  return front != nullptr ? const_cast<Main*>(front)->g().zoomLevel : 1;
}

void Application::dumpState(nlohmann::json& state) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& v : variants_) {
    // Variants not loaded are left out, so a position in the list is not a variant index; readers
    // should go by the tab field.
    if (!v) continue;
    Main& m = *v;
    const GameCanvas& canvas = m.gameCanvas();
    nlohmann::json out = {
        {"tab", tabName(m.info().tab)},
        {"scene", m.info().sceneName},
        {"screen", canvas.currentScreen != nullptr ? className(*canvas.currentScreen) : ""},
        {"front", m.isFront()},
        {"fixedSteps", m.count},
        {"updateCount", m.updateCount},
        {"paintCount", m.paintCount},
        {"canvas", {{"width", canvas.w}, {"height", canvas.h}}},
        {"zoom", m.g().zoomLevel},
    };
    m.features().dumpState(out);
    list.push_back(std::move(out));
  }
  // Replaces any "variants" entry already in the state.
  state["variants"] = std::move(list);
  state["frontTab"] = tabName(management_.tab);
}

}  // namespace kvo

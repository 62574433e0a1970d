#pragma once
// The process's game side: owns the launcher (Management) and the variants, registers the
// scenes "KVOL" and "KVOL1" with the engine, and produces the per-variant state dump.
//
// A variant is created when the engine loads its scene; loading it again only brings it to
// the front. The engine drives each variant through a thin behaviour that forwards to the
// Main this object owns, so the variants outlive nothing they depend on.
#include <array>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "shell/Management.h"

namespace kvo {

class Engine;
class Main;

class VoiceClient;

class Application {
 public:
  explicit Application(Engine& engine);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Loads the launch scene (variant 1).
  bool loadLaunchScene();
  // Before the launch scene: leaves voice chat out of this run (a recorded or replayed one,
  // whose voice requests would depend on the voice platform's timing and the device's id).
  void setVoiceEnabled(bool enabled) { voiceEnabled_ = enabled; }

  Management& management() { return management_; }
  // Variant 0 or 1; null while its scene is not loaded.
  Main* variant(int index) const;
  Main* frontVariant() const;
  // Voice chat of variant 1; null before its scene or in a run without voice.
  VoiceClient* voiceClient() const { return voice_.get(); }

  // Brings variant 1 or 2 to the front, as its switch button does.
  void switchToVariant(int variant);
  int frontZoomLevel() const;

  // Before the launch scene: each variant gets the play fields of the state dump
  // (shell/PlayState.h) among its features.
  void setPlayState(bool enabled) { playState_ = enabled; }

  // Adds "variants": one object per loaded variant (tab, scene, screen, front, steps,
  // paints, canvas, zoom) plus what the variant's features add to it.
  void dumpState(nlohmann::json& state) const;

 private:
  void registerScenes();

  Engine& engine_;
  Management management_;
  std::array<std::unique_ptr<Main>, 2> variants_;
  std::unique_ptr<VoiceClient> voice_;  // serves variant 1; made with its scene
  bool voiceEnabled_ = true;
  bool playState_ = false;
};

}  // namespace kvo

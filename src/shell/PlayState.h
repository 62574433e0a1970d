#pragma once
// The play fields of the state dump, per variant: connection, server list selection, map,
// zone, own character, counts of what is in the map, and the login and loading waits. A
// feature of the variant where a run wants them (Application::setPlayState).
#include <nlohmann/json_fwd.hpp>

#include "game/Feature.h"
#include "shell/FightState.h"

namespace kvo {

class Main;

void playState(Main& variant, nlohmann::json& out);

class PlayState final : public Feature {
 public:
  explicit PlayState(Main& variant) : main_(variant) {}
  std::string_view name() const override { return "PlayState"; }
  void dumpState(nlohmann::json& out) const override {
    playState(main_, out);
    fightState(main_, out);
  }

 private:
  Main& main_;
};

}  // namespace kvo

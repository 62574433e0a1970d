#pragma once
// The fighting fields of the state dump, per variant: the own character's HP, KI, power and
// status (added to "me"), the focus, the skill shortcuts, the bag and the monsters of the map.
// Part of the play fields (shell/PlayState.h), written after them.
#include <nlohmann/json_fwd.hpp>

namespace kvo {

class Main;

void fightState(Main& variant, nlohmann::json& out);

}  // namespace kvo

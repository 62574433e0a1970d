#pragma once
// The play fields of the state dump, per variant: connection, server list selection, map,
// zone, own character, counts of what is in the map, and the login and loading waits.
#include <nlohmann/json_fwd.hpp>

namespace kvo {

class Application;
class Main;

void playState(Main& variant, nlohmann::json& out);
// Adds playState to the application's state dump.
void addPlayState(Application& app);

}  // namespace kvo

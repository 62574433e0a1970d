#pragma once
// The launcher: the one object that knows both variants. It remembers which variant is in
// front and loads the other variant's scene the first time the player switches to it.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "protocol/SessionHost.h"
#include "shell/VariantInfo.h"

namespace kvo {

class Engine;

class Management {
 public:
  explicit Management(Engine& engine) : engine_(engine) {}

  // Deployment values: the built-in server list (format of the server screen) and the link
  // of the game's web button.
  std::string IpServer = "mini:127.0.0.1:14445:0,0,0";
  std::string LinkWeb = "https://kovara.vn";
  // Set when the command line gave the list: neither the stored copy of an older list nor a
  // list a server sends replaces it.
  bool serverListFromCommandLine = false;
  std::array<TabType, 2> tabTypes{TabType::Tab1, TabType::Tab2};
  std::array<std::string, 2> SceneNames{"KVOL", "KVOL1"};
  TabType tab = TabType::Tab1;
  // Given from outside the game (a recording or a replay): adjusts a variant's two sessions
  // before they are made; tab is 1 or 2.
  std::function<void(int tab, SessionHost& main, SessionHost& second)> adjustSessions;

  // True when a loaded scene is named exactly sceneName.
  bool SceneLoad(std::string_view sceneName) const;
  // Brings variant `index` (0 or 1) to the front, loading its scene on first use.
  void ChangeTab(int index);

 private:
  Engine& engine_;
};

}  // namespace kvo

#pragma once
// What the server asked the interface to show, as the handlers left it: the dialog, menu,
// chat popup, panel and input box of the moment. Screens read it; tests check it. What must
// happen at once (a screen, a login step, a request) goes through the outbox instead.
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

struct ServerUi {
  // Menu actions of server menus.
  static constexpr int32_t MENU_SERVER = 88822, MENU_ONE = 88817, MENU_NO_CLOSE = 88819,
                           INPUT_ACCEPT = 88818;
  // The player menu (-30/63): each entry answers with the player's id and its value.
  static constexpr int32_t MENU_PLAYER = 88830;

  struct Menu {
    int32_t action = 0;
    std::string title;
    std::vector<std::string> captions;
    std::vector<int16_t> values;  // MENU_NO_CLOSE: the id sent for each entry
    int32_t npcId = -1;
  };
  struct NpcChat {
    int32_t npcId = -1;
    int16_t avatar = -1;
    std::string text;
    bool standAlone = false;  // the NPC is not on the map
  };
  struct Input {
    std::string title;
    int16_t id = 0;
  };
  std::string okDialog;        // the OK dialog's text, empty when none
  std::string yesNoDialog;
  bool dialogOpen = false;     // a dialog (OK, yes/no, wait) is showing
  bool waitDialog = false;
  Menu menu;
  bool menuOpen = false;
  NpcChat npcChat;
  bool npcChatOpen = false;
  std::string npcLongMessage;
  std::vector<std::string> npcLongExtra;  // extra command of a long message (caption, action)
  Input input;
  bool inputOpen = false;
  std::string panel;           // name of the open panel, empty when none
  void closeDialog() {
    dialogOpen = waitDialog = false;
    okDialog.clear();
    yesNoDialog.clear();
  }
  void showOk(std::string text) {
    closeDialog();
    okDialog = std::move(text);
    dialogOpen = true;
  }
  void showMenu(Menu m) {
    menu = std::move(m);
    menuOpen = true;
  }
};

}  // namespace kvo

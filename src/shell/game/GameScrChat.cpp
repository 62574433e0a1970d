// The game screen's chat field and its handler: where a line the player sent goes.
#include "automation/ModFunc.h"
#include "game/FeatureRegistry.h"
#include "game/InputBinder.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Tabs.h"
#include "text/mResources.h"
#include "text/MyKeyMap.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

// The order of the tests decides where a line goes: feature commands come first, whatever title
// the field was opened under, then a private message, then an answer to a ModFunc prompt, and
// ordinary chat last.
void GameScr::onChatFromMe(const std::string& text, const std::string& to) {
  ModFunc& hub = main_.modFunc();
  // There is no return here, so the same text still goes through the tests below.
  if (text == "vd") hub.RemoveAllItem();
  chatField.close();
  if (main_.features().chatCommand(text)) return;
  if (to == main_.resources().chat_player) {
    chatField.reset();
    sendToInfoPlayer(text);
    return;
  }
  struct Prompt {
    const char* title;
    void (ModFunc::*answer)(const std::string&);
  };
  static constexpr Prompt PROMPTS[] = {{ModFunc::PROMPT_SPEED, &ModFunc::ChangeGameSpeed},
                                       {ModFunc::PROMPT_FPS, &ModFunc::Changeisfps},
                                       {ModFunc::PROMPT_PACE, &ModFunc::ChangePace},
                                       {ModFunc::PROMPT_POINT, &ModFunc::SetIncreasePoint},
                                       {ModFunc::PROMPT_PHALE, &ModFunc::SetPhaLeTarget}};
  for (const Prompt& p : PROMPTS) {
    if (to != p.title) continue;
    // An empty answer changes no setting, but the prompt still ends.
    if (!text.empty()) (hub.*p.answer)(text);
    chatField.reset();
    return;
  }
  if (!text.empty()) main_.service().chat(text);
}

void GameScr::chatToPlayer(int32_t charId) {
  // sendToInfoPlayer reads the receiver from here when the line is sent, so a change of playerID
  // in between redirects the message.
  main_.mapState().info2.playerID = charId;
  const auto other = main_.mapState().findCharInMap(charId);
  chatField.openPrompt(main_.resources().chat_player, other ? "Nhắn cho " + other->cName : std::string());
}

void GameScr::sendToInfoPlayer(const std::string& text) {
  const int32_t to = main_.mapState().info2.playerID;
  const auto me = main_.world().myChar;
  // Id 0 passes as a receiver; negative ids and the player's own are dropped.
  if (text.empty() || to < 0 || (me && me->charID == to)) return;
  // A receiver no longer on the map still gets the line, with an empty name passed along.
  const auto other = main_.mapState().findCharInMap(to);
  sendPrivateLine(main_, to, other ? other->cName : std::string(), text);
}

// The open chat field takes every key first, Esc included, so the menu stays open while the player
// types.
void GameScr::keyPress(int keyCode) {
  if (chatField.isShow()) {
    chatField.keyPress(keyCode);
    return;
  }
  // Esc closes the menu and is used up with it.
  if (menu && keyCode == MyKeyMap::ESCAPE) {
    closeMenu();
    return;
  }
  // An open anti-bot question takes the typed characters instead.
  if (main_.mapState().capcha.isOpen()) return;
  if (InputBinder::typedAction(keyCode) == InputAction::OpenChat) {
    chatField.startChat();
    return;
  }
  // Features hear only the keys that nothing above has used.
  main_.features().publish(event::KeyTyped{keyCode});
}

void GameScr::onTextInput(std::string_view text) { chatField.insertText(text); }

}  // namespace kvo

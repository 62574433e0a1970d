// The game screen's side of fighting: the skill digits of its key pass, what the game's
// actions ask of the screen (the OK dialog, menus, the tap marker), the menus the server opens with their answers, the floating texts the world
// queued, and the way back a dead character is offered.
#include <algorithm>
#include <cstdlib>

#include "game/FeatureRegistry.h"
#include "game/Fighting.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/SoundMn.h"
#include "shell/Command.h"
#include "shell/game/GameScr.h"
#include "game/InputBinder.h"
#include "text/mResources.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int32_t ACTION_RETURN_HOME = 8101, ACTION_REVIVE_HERE = 8102;

bool dead(const Char& me) { return me.statusMe == Char::A_DEAD || me.statusMe == Char::A_DEADFLY || me.meDead; }

}  // namespace

// ---- what the game's actions ask of the screen ----------------------------------------------

void GameScr::showOk(const std::string& text) { main_.gameCanvas().startOKDlg(text); }

void GameScr::showMenu(GameMenu m) {
  menu = std::move(m);
  menuIndex = 0;
}

bool GameScr::inputBusy() const {
  const GameCanvas& c = main_.gameCanvas();
  return c.isChatOpen || c.infoDlg.isLock;
}

bool GameScr::isTouch() const { return main_.gameCanvas().isTouch; }

void GameScr::markObject(int32_t x, int32_t y) {
  clickToX = x;
  clickToY = y;
  clickMoving = true;
  clickOnTileTop = false;
  clickMovingRed = true;
  clickMovingP1 = 30;
  clickMovingTimeOut = 20;
}

// ---- the step's part ---------------------------------------------------------------------------

void GameScr::takeWorldEvents() {
  auto& events = main_.mapState().events;
  constexpr int32_t NEAR_X = 24, LINE = 12;
  for (const auto& e : events) {
    if (e.kind == WorldEvent::Kind::Sound) {
      if (const auto effect = SoundMn::effectOf(e.id)) main_.sound().play(*effect);
      continue;
    }
    if (e.kind != WorldEvent::Kind::FloatingText) continue;
    if (floaters.size() >= MAX_FLOATERS) floaters.erase(floaters.begin());
    // Numbers that rise from one place at once stack instead of covering each other.
    int32_t y = e.y;
    for (const auto& f : floaters)
      if (std::abs(f.x - e.x) < NEAR_X && std::abs(f.y - y) < LINE) y = f.y - LINE;
    floaters.push_back({e.text, e.color, e.x, y, FLOATER_LIFE});
  }
  events.clear();
  for (auto& f : floaters) {
    --f.life;
    --f.y;
  }
  floaters.erase(std::remove_if(floaters.begin(), floaters.end(), [](const Floater& f) { return f.life <= 0; }),
                 floaters.end());
}

void GameScr::takeServerMenu() {
  ServerUi& ui = main_.controller().ui();
  if (!ui.menuOpen) return;
  ui.menuOpen = false;
  main_.gameCanvas().infoDlg.hide();  // the wait for the menu is over
  const ServerUi::Menu m = ui.menu;
  Service& service = main_.service();
  GameMenu shown;
  shown.title = ui.npcChatOpen && m.npcId == ui.npcChat.npcId ? ui.npcChat.text : m.title;
  for (size_t i = 0; i < m.captions.size(); ++i) {
    const auto index = static_cast<int8_t>(i);
    const int16_t value = i < m.values.size() ? m.values[i] : 0;
    std::function<void()> answer;
    if (m.action == ServerUi::MENU_PLAYER) {
      answer = [&service, id = m.npcId, value] { service.playerMenuAction(id, value); };
    } else if (m.action == ServerUi::MENU_NO_CLOSE) {
      answer = [&service, value] { service.menuId(value); };
    } else if (m.npcId >= 0) {
      answer = [&service, id = static_cast<int16_t>(m.npcId), index] { service.confirmMenu(id, index); };
    } else {
      // A menu of captions: the character says its choice, for the NPC it talks to.
      answer = [this, &service, index, caption = m.captions[i]] {
        const auto me = main_.world().myCharz();
        me->addInfo(caption);
        const auto npc = me->npcFocus.lock();
        service.menu(npc ? npc->templateId() : -1, index, 0);
      };
    }
    shown.entries.push_back({m.captions[i], false, std::move(answer)});
  }
  if (m.action == ServerUi::MENU_PLAYER) {
    shown.entries.push_back({PRIVATE_CHAT_ROW, false, [this, id = m.npcId] { chatToPlayer(id); }});
    for (MenuRow& row : main_.features().characterMenuRows(m.npcId))
      shown.entries.push_back({std::move(row.caption), false, std::move(row.choose)});
  }
  ui.npcChatOpen = false;
  showMenu(std::move(shown));
}

void GameScr::updateDeathCommands() {
  const auto me = main_.world().myCharz();
  const mResources& texts = main_.resources();
  if (dead(*me)) {
    if (center && center->idAction == ACTION_REVIVE_HERE) return;
    left = std::make_shared<Command>(main_, texts.returnHome, this, ACTION_RETURN_HOME);
    center = std::make_shared<Command>(main_, texts.reviveHere, this, ACTION_REVIVE_HERE);
    // A fire key pressed in the fight that killed is not the choice of how to come back.
    main_.gameCanvas().clearKeyPressed();
  } else {
    if (left && left->idAction == ACTION_RETURN_HOME) left.reset();
    if (center && center->idAction == ACTION_REVIVE_HERE) center.reset();
  }
}

void GameScr::perform(int32_t idAction, const std::any& /*p*/) {
  if (idAction == ACTION_RETURN_HOME) main_.service().returnTownFromDead();
  else if (idAction == ACTION_REVIVE_HERE) main_.service().wakeUpFromDead();
}

// ---- the key pass's part ---------------------------------------------------------------------

bool GameScr::menuKeys() {
  if (!menu) return false;
  GameCanvas& c = main_.gameCanvas();
  const int32_t n = static_cast<int32_t>(menu->entries.size());
  auto choose = [&](int32_t i) {
    auto entry = i >= 0 && i < n ? menu->entries[static_cast<size_t>(i)].choose : nullptr;
    menu.reset();
    c.clearKeyPressed();
    if (entry) entry();
  };
  InputBinder& in = c.input;
  if (in.take(InputAction::Up)) menuIndex = n > 0 ? (menuIndex + n - 1) % n : 0;
  if (in.take(InputAction::Down)) menuIndex = n > 0 ? (menuIndex + 1) % n : 0;
  if (in.take(InputAction::Fire)) {
    choose(menuIndex);
    return true;
  }
  if (in.take(InputAction::RightSoft)) {
    menu.reset();
    c.clearKeyPressed();
    return true;
  }
  if (c.isPointerClick && c.isPointerJustRelease) {
    c.isPointerClick = c.isPointerJustRelease = false;
    choose(menuEntryAt(c.px, c.py));  // a tap beside the entries closes the menu
  }
  return true;
}

void GameScr::fightKeys() {
  GameCanvas& c = main_.gameCanvas();
  InputBinder& in = c.input;
  Fighting& f = main_.fighting();
  // A digit typed this step selects the skill of its key slot, the first one pressed.
  if (c.keyAsciiPress != 0 && !main_.mapState().capcha.isOpen()) {
    for (int digit : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
      if (!in.take(skillKeyOfDigit(digit))) continue;
      f.skillKey(digit);
      break;
    }
  }
  c.keyAsciiPress = 0;
}

}  // namespace kvo

/*
 * Answers the hub's questions about the client and carries out its requests, passing each on to
 * the canvas, game screen, service or other part reached through main_. No client state is kept
 * here, so an answer holds for the moment of the call only. Menus make a round trip: showMenu
 * turns the entries into commands, and the chosen one returns through perform, which hands it to
 * ModFunc.
 */
#include "shell/HubClient.h"

#include <memory>

#include "automation/ModFunc.h"
#include "game/Actions.h"
#include "game/Fighting.h"
#include "protocol/Service.h"
#include "shell/CanvasLayer.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/Menu.h"
#include "shell/panel/Panel.h"
#include "shell/game/GameScr.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "text/KeySlots.h"
#include "world/MapState.h"
#include "world/SkillSlots.h"
#include "world/World.h"

namespace kvo {

bool HubClient::isPC() const { return main_.isPC; }
bool HubClient::isTouch() const { return main_.gameCanvas().isTouch; }
int32_t HubClient::canvasWidth() const { return main_.gameCanvas().w; }
int32_t HubClient::canvasHeight() const { return main_.gameCanvas().h; }

bool HubClient::onGameScreen() const {
  // The cast gives null for no current screen as well, so that case also counts as not being in
  // the game.
  return dynamic_cast<const GameScr*>(main_.gameCanvas().currentScreen) != nullptr;
}

bool HubClient::popupShown() const {
  const GameCanvas& c = main_.gameCanvas();
  // The menu, the panel and the chat popups can exist without being visible, hence the shown test;
  // a dialog counts as soon as it is set.
  return c.currentDialog != nullptr || shown(c.menu) || shown(c.panel) || shown(c.currChatPopup) ||
         shown(c.serverChatPopup);
}

bool HubClient::chatOpen() const { return main_.gameCanvas().isChatOpen; }

void HubClient::showMenu(std::vector<HubMenuEntry> entries, const std::string& title) {
  std::vector<std::shared_ptr<Command>> items;
  // Each command has this object as its listener, which is what brings the choice back to perform.
  // The entries were taken by value, so moving their payloads out leaves a caller's copy intact.
  for (auto& e : entries) items.push_back(std::make_shared<Command>(main_, e.caption, this, e.idAction, std::move(e.p)));
  main_.gameCanvas().popupMenu().startAt(std::move(items), 0, title);
}

void HubClient::perform(int32_t idAction, const std::any& p) { main_.modFunc().perform(idAction, p); }

void HubClient::openPrompt(const std::string& title, const std::string& hint) {
  main_.gameScr().chatField.openPrompt(title, hint);
}

void HubClient::openChatWith(const std::string& text) { main_.gameScr().chatField.openWith(text); }

void HubClient::chatFromMe(const std::string& text) { main_.gameScr().onChatFromMe(text, ChatTextField::TITLE_CHAT); }

void HubClient::startWaitDlg() { main_.gameCanvas().infoDlg.showWait(); }

// No side panel of the game carries the hub's prompts yet.
void HubClient::hidePanel() { main_.panel().hide(); }

void HubClient::closeMenu() { main_.gameScr().closeMenu(); }

void HubClient::loginSetUserPass() { main_.loginScr().setUserPass(); }

void HubClient::analogToolOption() { main_.gameScr().analogToolOption(); }

bool HubClient::qHeld() const { return main_.gameCanvas().keyHold[keyslot::Q]; }

Point HubClient::camera() const { return {main_.gameScr().cmx, main_.gameScr().cmy}; }

bool HubClient::secondVariant() const { return main_.info().tab == TabType::Tab2; }

void HubClient::doUseHP() { main_.fighting().doUseHP(); }

void HubClient::pressConfirm() {
  constexpr int32_t KEY_CONFIRM = -5;
  // The press is paired with its release in the same call; otherwise the canvas would only hear of
  // the key going down.
  main_.gameCanvas().keyPressedz(KEY_CONFIRM);
  main_.gameCanvas().keyReleasedz(KEY_CONFIRM);
}

void HubClient::loadSkillSlots() {
  const auto& fight = main_.world().myCharz()->vSkillFight;
  SkillSlots& slots = main_.mapState().skillSlots;
  // Both slot sets are filled before anything is sent, because slotBytes reads them as they stand.
  // Each set travels in its own message, keySkill first.
  defaultSlots(slots.keySkill, fight);
  defaultSlots(slots.onScreenSkill, fight);
  main_.service().changeOnKeyScr(slotBytes(slots.keySkill));
  main_.service().changeOnKeyScr(slotBytes(slots.onScreenSkill));
}

HubPointer HubClient::pointer() const {
  const GameCanvas& c = main_.gameCanvas();
  // The values are matched by position, so their order must follow the fields of HubPointer. The
  // result is a copy and has to be asked for again to see newer input.
  return {c.px, c.py, c.isPointerDown, c.isPointerJustDown, c.isPointerClick, c.isPointerJustRelease};
}

void HubClient::takePointer() { main_.gameCanvas().clearAllPointerEvent(); }

}  // namespace kvo

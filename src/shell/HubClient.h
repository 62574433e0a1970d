#pragma once
// The client side of one variant's automation hub: its menus are the canvas's pop-up menu,
// its prompts and commands the game screen's chat field, its pointer the canvas's.
#include "automation/HubHost.h"
#include "shell/IActionListener.h"

namespace kvo {

class Main;

class HubClient final : public HubHost, public IActionListener {
 public:
  explicit HubClient(Main& main) : main_(main) {}

  bool isPC() const override;
  bool isTouch() const override;
  int32_t canvasWidth() const override;
  int32_t canvasHeight() const override;
  bool onGameScreen() const override;
  bool popupShown() const override;
  bool chatOpen() const override;
  void showMenu(std::vector<HubMenuEntry> entries, const std::string& title) override;
  void openPrompt(const std::string& title, const std::string& hint) override;
  void openChatWith(const std::string& text) override;
  void chatFromMe(const std::string& text) override;
  void startWaitDlg() override;
  void closeMenu() override;
  void hidePanel() override;
  void loginSetUserPass() override;
  void analogToolOption() override;
  bool qHeld() const override;
  Point camera() const override;
  bool secondVariant() const override;
  void doUseHP() override;
  void pressConfirm() override;
  void loadSkillSlots() override;
  HubPointer pointer() const override;
  void takePointer() override;

  // A hub menu's entry was chosen: its action goes to the hub.
  void perform(int32_t idAction, const std::any& p) override;

 private:
  Main& main_;
};

}  // namespace kvo

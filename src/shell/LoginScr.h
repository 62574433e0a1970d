#pragma once
// The login screen of one variant: account and password fields, login with a saved, typed
// or guest account, the remember switch, registration, the login queue countdown and the end
// of the game-data update. The server's login messages reach it through the variant's client
// port (shell/VariantClient).
#include <cstdint>
#include <memory>
#include <string>

#include "shell/TField.h"
#include "shell/mScreen.h"

namespace kvo {

class WssTlsProbe;

class LoginScr : public mScreen {
 public:
  explicit LoginScr(Main& main);
  ~LoginScr() override;

  static constexpr int32_t LOGIN = 2008, CHECK = 2001, REGISTER = 2002, BACK_FROM_REGISTER = 10021,
                           MENU = 2003, CONFIRM_REGISTER = 4000, MENU_REGISTER = 2004,
                           MENU_SERVER = 1004, MENU_FORGOT = 1003, MENU_WEB = 1005,
                           OPEN_LINK = 1000, LEAVE_REGISTER = 1001, GUEST = 1002,
                           GRAPHIC_HIGH = 10041, GRAPHIC_LOW = 10042, HOTLINE = 13, USE_TLS = 1006;
  // The guest password: guests log in by name, the server ignores it.
  static constexpr const char* PASS_AO = "a";
  static constexpr size_t MAX_ACCOUNT_BYTES = 64, MAX_PASSWORD_BYTES = 64;

  void switchToMe() override;
  void update() override;
  void updateKey() override;
  void keyPress(int keyCode) override;
  void onTextInput(std::string_view text) override;
  void paint(mGraphics& g) override;
  void canvasResized() override { layout(); }
  void perform(int32_t idAction, const std::any& p) override;

  void setUserPass();
  void savePass();
  void doLogin();
  // The hub's automatic login (the login and server-list screens, every frame): once the
  // connection is up and the game data is there, logs in with the account the hub picks.
  void autoLogin();
  void doRegister();
  void doRegister(const std::string& user);
  void actRegister();
  void actRegisterLeft();
  void doMenu();
  void guestStart();
  // The server's answers: the guest account of the chosen server forgotten, or the one it
  // made kept and logged in with (type 1).
  void forgetTemporaryAccount();
  void saveTemporaryAccount(const std::string& name);
  void loginTemporaryAccount(const std::string& name);
  // The connection (or, before there is one, the next one) travels encrypted.
  bool isEncrypted() const;
  // The server has a WebSocket over TLS and the connection is plain: cmdTls is offered.
  bool offersTls() const;

  TField tfUser, tfPass;
  int32_t focus = 0;
  bool isCheck = true;
  bool isRes = false;
  bool isLogin2 = false;
  std::string passRe;
  bool isFAQ = false;
  std::string serverName;
  std::shared_ptr<Command> cmdCheck, cmdRes, cmdBackFromRegister, cmdMenu, cmdOK, cmdTls;
  // The game-data update after login: running, and its parts still outstanding.
  bool isUpdateAll = false, isUpdateData = false, isUpdateMap = false, isUpdateSkill = false,
       isUpdateItem = false;
  int64_t currTimeLogin = 0;
  int32_t yL = 0, defYL = 0, tipid = 0;

 private:
  // The login request, then the news that it left for the features (voice signs in then).
  void sendLogin(const std::string& user, const std::string& pass, const std::string& version, int8_t type);
  std::string guestRecord(std::string_view prefix) const;
  void updateLoginQueue();
  void updateCommands();
  void setFieldFocus(int which);
  void layout();
  void typedLogin();
  void showOk(const std::string& text);
  // While a plain connection is up: starts finding out whether the selected server has a
  // WebSocket over TLS (once per endpoint).
  void probeTls();
  void useTls();

  std::unique_ptr<WssTlsProbe> tlsProbe_;
};

}  // namespace kvo

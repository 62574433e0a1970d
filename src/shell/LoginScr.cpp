/*
 * Runs the login form, turning typed, stored or guest credentials into a login request. doLogin
 * reads the account from Rms and not from the fields, so typedLogin has to store the typed text
 * before calling it. Guest names are stored per server index, and isLogin2 marks the login as a
 * guest's. Buttons, menus and dialogs report back through perform, while update drives the queue
 * countdown, the automatic login, the end of the data update and the TLS probe on every frame.
 */
#include "shell/LoginScr.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "automation/ModFunc.h"
#include "automation/TextMatch.h"
#include "game/FeatureRegistry.h"
#include "net/NetConfig.h"
#include "net/WssTlsProbe.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/handlers/ServerUi.h"
#include "shell/ChooseCharScr.h"
#include "shell/Command.h"
#include "shell/CreateCharScr.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "protocol/ISessionControl.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "shell/Menu.h"
#include "shell/MsgDlg.h"
#include "shell/Paint.h"
#include "shell/ServerListScreen.h"
#include "shell/SessionWiring.h"
#include "platform/base/Text.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "world/World.h"

namespace kvo {
namespace {

constexpr int32_t FIELD_W = 170;

bool allDigits(std::string_view s) {
  // all_of is true for an empty text, hence the separate test. The lambda takes unsigned char
  // because isdigit is undefined for the negative values that bytes of accented letters can have
  // as plain char.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool looksLikeEmail(std::string_view s) {
  // Asks only for an @ and a dot somewhere in the text: "a.b@c" passes, "a@b" does not.
  return s.find('@') != std::string_view::npos && s.find('.') != std::string_view::npos;
}

}  // namespace

LoginScr::LoginScr(Main& main)
    : mScreen(main), tfUser(main, MAX_ACCOUNT_BYTES), tfPass(main, MAX_PASSWORD_BYTES) {
  GameCanvas& c = main.gameCanvas();
  // The canvas gets a plain pointer to this screen, which the destructor has to take back.
  c.loginScr = this;
  tfPass.isPassword = true;
  // savePass stores 1 for on and 2 for off. A value other than 1 turns the switch off here,
  // whatever the field's default.
  isCheck = main.rms().loadRMSInt(RecordNames::check) == 1;
  cmdOK = std::make_shared<Command>(main, main.resources().OK, this, LOGIN);
  cmdCheck = std::make_shared<Command>(main, "Nhớ", this, CHECK);
  cmdRes = std::make_shared<Command>(main, "Đăng ký", this, REGISTER);
  cmdBackFromRegister = std::make_shared<Command>(main, "Hủy", this, BACK_FROM_REGISTER);
  cmdMenu = std::make_shared<Command>(main, "Menu", this, MENU);
  // The guest button uses the base screen's right slot. updateCommands sets only center and left,
  // so it stays in place in both the login and the registration form.
  right = std::make_shared<Command>(main, "Chơi thử", this, GUEST);
  cmdTls = std::make_shared<Command>(main, "Dùng WSS (TLS)", this, USE_TLS);
  setUserPass();
}

LoginScr::~LoginScr() {
  GameCanvas& c = main_.gameCanvas();
  // Cleared only if it still points here, so a login screen registered later keeps its place.
  if (c.loginScr == this) c.loginScr = nullptr;
}

std::string LoginScr::guestRecord(std::string_view prefix) const {
  const int index = main_.serverListScreen().ipSelect;
  // The key is the prefix followed by the server index, so index 2 ends in "2". A missing record
  // and one blanked by forgetTemporaryAccount both come back empty, and callers need not tell them
  // apart.
  return main_.rms().loadRMSString(std::string(prefix) + std::to_string(index)).value_or("");
}

void LoginScr::setUserPass() {
  Rms& rms = main_.rms();
  // A missing or empty record leaves the field untouched, so text already typed survives when
  // nothing is stored.
  if (auto acc = rms.loadRMSString(RecordNames::acc); acc && !acc->empty()) tfUser.setText(*acc);
  if (auto pass = rms.loadRMSString(RecordNames::pass); pass && !pass->empty()) tfPass.setText(*pass);
}

void LoginScr::layout() {
  const GameCanvas& c = main_.gameCanvas();
  for (TField* f : {&tfUser, &tfPass}) {
    f->width = FIELD_W;
    f->height = 22;
    f->x = c.hw - FIELD_W / 2;
  }
  // The rest hangs from the canvas centre, each item from the one above, so the order of these
  // steps matters. With hh = 120 the account field is at 84, the password at 126 and cmdCheck at
  // 126 + 22 + 8 = 156.
  tfUser.y = c.hh - 36;
  tfPass.y = c.hh + 6;
  cmdCheck->x = tfPass.x;
  cmdCheck->y = tfPass.y + tfPass.height + 8;
  cmdCheck->w = 80;
  cmdCheck->h = c.cmdH;
  cmdTls->w = FIELD_W;
  cmdTls->h = c.cmdH;
  cmdTls->x = tfPass.x;
  cmdTls->y = cmdCheck->y + cmdCheck->h + 8;
}

void LoginScr::setFieldFocus(int which) {
  focus = which;
  tfUser.setFocus(which == 0);
  tfPass.setFocus(which == 1);
}

void LoginScr::switchToMe() {
  layout();
  setUserPass();
  updateCommands();
  setFieldFocus(focus);
  mScreen::switchToMe();
}

void LoginScr::updateCommands() {
  if (isRes) {
    center = cmdRes;
    left = cmdBackFromRegister;
  } else {
    center = cmdOK;
    left = cmdMenu;
  }
}

void LoginScr::showOk(const std::string& text) { main_.gameCanvas().startOKDlg(text); }

// ---------------------------------------------------------------------------------------
// Logging in

void LoginScr::doLogin() {
  Rms& rms = main_.rms();
  std::optional<std::string> acc = rms.loadRMSString(RecordNames::acc);
  std::optional<std::string> pass = rms.loadRMSString(RecordNames::pass);
  const std::string guest = guestRecord(RecordNames::userAo);
  // A stored account takes precedence; the guest name is used only when there is none and the
  // selected server has one.
  isLogin2 = (!acc || acc->empty()) && !guest.empty();
  if ((!acc || acc->empty()) && isLogin2) {
    acc = guest;
    pass = std::string(PASS_AO);
  }
  const std::string& version = main_.midlet()->VERSION;
  // Without an account, a password record or a version the call ends here, before connecting and
  // without a dialog. isLogin2 has already been worked out anew by then.
  if (!acc || !pass || version.empty() || acc->empty()) return;
  if (pass->empty()) {
    setFieldFocus(1);
    return;
  }
  GameCanvas& c = main_.gameCanvas();
  c.connect();
  Service& service = main_.service();
  service.setClientType(clientType(main_));
  sendLogin(*acc, *pass, version, isLogin2 ? 1 : 0);
  // A connection just started (after a registration the session starts afresh) counts
  // too: its failure, if it fails, is reported by the canvas.
  if (main_.session().isConnected() || main_.session().isConnecting()) {
    c.startWaitDlg();
  } else {
    c.startOKDlg(main_.resources().maychutathoacmatsong);
  }
  focus = 0;
  // This closes the registration form after an account login. For a guest, actRegisterLeft would
  // call doLogin again, so the test keeps the two from calling each other without end.
  if (!isLogin2) actRegisterLeft();
  c.timeBreakLoading = mSystem::currentTimeMillis() + 30000;
}

void LoginScr::typedLogin() {
  const std::string user = std::string(trim(tfUser.getText()));
  const std::string pass = std::string(trim(tfPass.getText()));
  if (user.empty()) return showOk("Bạn chưa nhập email hoặc số di động.");
  if (pass.empty()) return showOk("Bạn chưa nhập mật khẩu");
  {
    Rms& rms = main_.rms();
    // The inner braces end this object's life before doLogin reads the two records back.
    const auto burst = rms.kho().BatDauLoat();
    rms.saveRMSString(RecordNames::acc, user);
    rms.saveRMSString(RecordNames::pass, pass);
  }
  isLogin2 = false;
  // Until loadScreen is set the server list is shown instead of logging in. The account is stored
  // by then, so a later doLogin finds it.
  if (main_.serverListScreen().loadScreen) {
    doLogin();
  } else {
    main_.serverListScreen().switchToMe();
  }
}

void LoginScr::guestStart() {
  GameCanvas& c = main_.gameCanvas();
  c.startWaitDlg();
  const std::string guest = guestRecord(RecordNames::userAo);
  Service& service = main_.service();
  // With no guest name stored for this server, login2 asks for one. The answer arrives later
  // through saveTemporaryAccount and loginTemporaryAccount, so nothing more is sent here.
  if (guest.empty()) {
    c.connect();
    service.login2("");
    return;
  }
  isLogin2 = true;
  c.connect();
  service.setClientType(clientType(main_));
  sendLogin(guest, "", main_.midlet()->VERSION, 1);
}

// The account is kept as typed (trimmed, lower-cased); the password is kept as typed
// (trimmed) so a remembered password with capitals still logs in. A guest login keeps no
// account: the server's data-versions message has already cleared it for guests.
void LoginScr::savePass() {
  Rms& rms = main_.rms();
  const auto burst = rms.kho().BatDauLoat();
  // For a guest only the switch is written, so text that happens to stand in the fields is not
  // stored as an account.
  if (isCheck && isLogin2) {
    rms.saveRMSInt(RecordNames::check, 1);
  } else if (isCheck) {
    rms.saveRMSInt(RecordNames::check, 1);
    rms.saveRMSString(RecordNames::acc, toLowerUtf8(trim(tfUser.getText())));
    rms.saveRMSString(RecordNames::pass, trim(tfPass.getText()));
  } else {
    // Off is stored as 2. The blank records make setUserPass and doLogin treat the account as
    // absent.
    rms.saveRMSInt(RecordNames::check, 2);
    rms.saveRMSString(RecordNames::acc, "");
    rms.saveRMSString(RecordNames::pass, "");
  }
}

// ---------------------------------------------------------------------------------------
// Registration

void LoginScr::actRegister() {
  main_.gameCanvas().endDlg();
  isRes = true;
  updateCommands();
  setFieldFocus(0);
}

void LoginScr::actRegisterLeft() {
  // doLogin works isLogin2 out again. If an account has been stored in the meantime, it comes back
  // here with the flag off once the login is sent, and the form is closed on that second pass.
  if (isLogin2) {
    doLogin();
    return;
  }
  isRes = false;
  setFieldFocus(0);
  updateCommands();
  left = cmdMenu;
}

void LoginScr::doRegister() {
  const std::string user = std::string(trim(tfUser.getText()));
  const std::string pass = std::string(trim(tfPass.getText()));
  if (user.empty()) return showOk("Bạn chưa nhập email hoặc số di động.");
  if (pass.empty()) return showOk("Bạn chưa nhập mật khẩu");
  if (Utf8Chars::count(user) <= 4) return showOk("Tên tài khoản phải nhiều hơn 5 ký tự");
  const mResources& r = main_.resources();
  std::string label;
  // Language 2 accepts an email only. Elsewhere a text made wholly of digits is checked as a phone
  // number and anything else as an email; the label for the confirmation follows the same choice.
  if (r.language == 2) {
    if (!looksLikeEmail(user)) return showOk(r.emailInvalid);
    label = "Địa chỉ mail";
  } else if (allDigits(user)) {
    const bool prefix = user.starts_with("0") || user.starts_with("84");
    // Both 8 and 12 digits are still accepted. 0912345678 passes with ten digits and a leading 0,
    // 84918765432 with eleven and a leading 84, while 912345678 fails on its prefix.
    if (user.size() < 8 || user.size() > 12 || !prefix) {
      return showOk("Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432");
    }
    label = "Tài khoản";
  } else {
    if (!looksLikeEmail(user)) return showOk(r.emailInvalid);
    label = "Địa chỉ mail";
  }
  GameCanvas& c = main_.gameCanvas();
  const std::string text = r.plsCheckAcc + label + ": " + user + "\nMật khẩu: " + pass;
  // Nothing is sent yet: agreeing comes back to perform as CONFIRM_REGISTER, and refusing goes to
  // the canvas, which closes the dialog.
  c.startYesNoDlg(text, std::make_shared<Command>(main_, "Đồng ý", this, CONFIRM_REGISTER, user),
                  std::make_shared<Command>(main_, "Không", &c, GameCanvas::CLOSE_DIALOG));
}

void LoginScr::doRegister(const std::string& user) {
  isFAQ = false;
  GameCanvas& c = main_.gameCanvas();
  c.startWaitDlg("Đang kết nối");
  c.connect();
  c.startWaitDlg("Đang đăng ký");
  const std::string pass = std::string(trim(tfPass.getText()));
  passRe = pass;
  // The guest name and password of the selected server go along with the request; both are empty
  // strings when none are stored.
  main_.service().requestRegister(user, pass, guestRecord(RecordNames::userAo),
                                  guestRecord(RecordNames::passAo), main_.midlet()->VERSION);
  Rms& rms = main_.rms();
  const auto burst = rms.kho().BatDauLoat();
  // Stored without waiting here for the server's answer, so the next doLogin already uses the new
  // account.
  rms.saveRMSString(RecordNames::acc, user);
  rms.saveRMSString(RecordNames::pass, pass);
}

void LoginScr::doMenu() {
  GameCanvas& c = main_.gameCanvas();
  std::vector<std::shared_ptr<Command>> items;
  items.push_back(std::make_shared<Command>(main_, "Đăng ký\ntài khoản\nmới", this, MENU_REGISTER));
  if (NetConfig::ChoPhepChonMayChu()) {
    items.push_back(std::make_shared<Command>(main_, "Chọn\nmáy chủ", this, MENU_SERVER));
  }
  items.push_back(std::make_shared<Command>(main_, "Quên M.khẩu", this, MENU_FORGOT));
  items.push_back(std::make_shared<Command>(main_, "Website\ndiễn đàn", this, MENU_WEB));
  items.push_back(std::make_shared<Command>(main_, "Thoát", &c, GameCanvas::EXIT_CLIENT));
  c.popupMenu().startAt(std::move(items));
}

void LoginScr::perform(int32_t idAction, const std::any& p) {
  GameCanvas& c = main_.gameCanvas();
  switch (idAction) {
    case LOGIN:
      typedLogin();
      break;
    case CHECK:
      isCheck = !isCheck;
      break;
    case REGISTER:
      doRegister();
      break;
    case BACK_FROM_REGISTER:
      actRegisterLeft();
      break;
    case MENU:
    case MENU_FORGOT:
      doMenu();
      break;
    case CONFIRM_REGISTER:
      c.endDlg();
      // The name is taken from the field at this moment, trimmed, just as doRegister then reads
      // the password from its own field.
      doRegister(tfUser.getText().empty() ? std::string() : std::string(trim(tfUser.getText())));
      break;
    case MENU_REGISTER:
      actRegister();
      break;
    case MENU_SERVER:
      c.endDlg();
      main_.serverListScreen().doUpdateServer();
      main_.serverListScreen().switchToMe();
      break;
    case OPEN_LINK:
      // The pointer form of any_cast gives null for a payload that is not a string, so such a
      // command opens nothing instead of throwing.
      if (const auto* url = std::any_cast<std::string>(&p)) main_.midlet()->platformRequest(*url);
      c.endDlg();
      break;
    case LEAVE_REGISTER:
      c.endDlg();
      isRes = false;
      updateCommands();
      break;
    case GUEST:
      guestStart();
      break;
    case USE_TLS:
      useTls();
      break;
    case GRAPHIC_HIGH:
    case GRAPHIC_LOW:
      // Both choices share this branch: low is stored as 1 and high as 0. The notice that follows
      // carries the canvas's exit action.
      main_.rms().saveRMSInt(RecordNames::lowGraphic, idAction == GRAPHIC_LOW ? 1 : 0);
      c.startOK(main_.resources().plsRestartGame, GameCanvas::EXIT_CLIENT, {});
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Frame step

void LoginScr::updateLoginQueue() {
  World& w = main_.world();
  GameCanvas& c = main_.gameCanvas();
  if (w.timeLogin > 0) {
    c.startWaitDlg();
    currTimeLogin = mSystem::currentTimeMillis();
    // One step needs at least 1000 ms, and a call takes off no more than one: after a gap of 3500
    // ms a count of 5 becomes 4, and the clock restarts from now. The login goes out only on the
    // step that reaches 0, so it is not repeated on later frames.
    if (currTimeLogin - w.lastTimeLogin > 999) {
      --w.timeLogin;
      w.lastTimeLogin = currTimeLogin;
      if (w.timeLogin == 0) doLogin();
    }
  }
  // Copied on every frame, zero included, so the canvas's count also returns to 0 when the wait is
  // over.
  c.timeLogin = w.timeLogin;
}

void LoginScr::update() {
  updateLoginQueue();
  autoLogin();
  const mResources& r = main_.resources();
  // During a guest login the fields are idle, unless the registration form is open and needs them.
  const bool formInUse = !isLogin2 || isRes;
  tfUser.name = r.phone;
  tfPass.name = r.password;
  tfUser.showCaret = tfPass.showCaret = formInUse;
  if (formInUse) {
    tfUser.update();
    tfPass.update();
    if (main_.isKeyboardVisible()) main_.g().addYWhenOpenKeyBoard = 50;
  }
  // All four parts must be done. The running flag is dropped before the message goes out, so each
  // update is reported finished once.
  if (isUpdateAll && !isUpdateData && !isUpdateItem && !isUpdateMap && !isUpdateSkill) {
    isUpdateAll = false;
    main_.service().finishUpdate();
  }
  if (main_.gameCanvas().gameTick % 100 == 0) ++tipid;
  updateCommands();
  probeTls();
}

void LoginScr::updateKey() {
  GameCanvas& c = main_.gameCanvas();
  if (tfUser.updatePointer()) setFieldFocus(0);
  if (tfPass.updatePointer()) setFieldFocus(1);
  // The braced list holds copies of the shared pointers, so a button stays alive while its own
  // action runs.
  for (const auto& button : {cmdCheck, cmdTls}) {
    if (button == cmdTls && !offersTls()) continue;
    if (!button->isPointerPressInside()) continue;
    // The click is used up before the action runs, and the return skips the base class, so one tap
    // cannot trigger a second command.
    c.isPointerClick = c.isPointerJustRelease = false;
    button->performAction();
    return;
  }
  if (c.input.pressed(InputAction::Up) || c.input.pressed(InputAction::Down)) {
    setFieldFocus(focus == 0 ? 1 : 0);
  }
  mScreen::updateKey();
}

void LoginScr::keyPress(int keyCode) {
  constexpr int TAB = -26;
  if (keyCode == TAB) {
    setFieldFocus(focus == 0 ? 1 : 0);
    return;
  }
  (focus == 0 ? tfUser : tfPass).keyPressed(keyCode);
}

void LoginScr::onTextInput(std::string_view text) { (focus == 0 ? tfUser : tfPass).insertText(text); }

void LoginScr::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  g.setColor(0x1B2A4A);
  g.fillRect(0, 0, c.w, c.h);
  g.setColor(0x2E5A2E);
  // The height is what remains below the band's top and not h / 4, so integer division leaves no
  // gap: with h = 250 it starts at 187 and is 63 high.
  g.fillRect(0, c.h * 3 / 4, c.w, c.h - c.h * 3 / 4);
  g.drawString("Kovara Online", c.hw, 14, 16 | 1, 20, true, 0xF2C94C);
  f.tahoma_7b_white.drawString(g, isRes ? "Đăng ký tài khoản" : (serverName.empty() ? "Đăng nhập" : "Máy chủ: " + serverName),
                               c.hw, tfUser.y - 30, mFont::CENTER);
  tfUser.paint(g);
  tfPass.paint(g);
  Paint::paintCommand(g, f, *cmdCheck);
  g.setColor(isCheck ? 0x4CC26A : 0x808080);
  g.fillRect(cmdCheck->x + cmdCheck->w + 6, cmdCheck->y + 7, 12, 12);
  f.tahoma_7_white.drawString(g, isCheck ? "Bật" : "Tắt", cmdCheck->x + cmdCheck->w + 22, cmdCheck->y + 8,
                              mFont::LEFT);
  // Said in plain words: the password crosses the network as readable as the connection is.
  const bool encrypted = isEncrypted();
  g.drawString(encrypted ? "Kết nối mã hóa (TLS)" : "Kết nối không mã hóa", c.hw, tfUser.y - 48, 16 | 1, 7, false,
               encrypted ? 0x4CC26A : 0xF2994A);
  if (offersTls()) Paint::paintCommand(g, f, *cmdTls);
  mScreen::paint(g);
}

// ---------------------------------------------------------------------------------------
// Encryption of the connection

namespace {

// The WebSocket endpoint of the selected server entry; false when none is configured.
bool wssEndpoint(Main& main, std::string& host, int& port) {
  const GameMidlet* midlet = main.midlet();
  return midlet && NetConfig::LayWss(main.serverListScreen().ipSelect, midlet->IP, host, port);
}

}  // namespace

bool LoginScr::isEncrypted() const {
  ISessionControl& session = main_.session();
  // A live connection answers for itself. Before there is one, the settings tell what the next
  // will be: WSS chosen, TLS on and an endpoint configured for the selected server.
  if (session.isConnected()) return session.isEncrypted();
  std::string host;
  int port = 0;
  return NetConfig::GiaoThuc() == GiaoThucMang::WSS && NetConfig::DungTls() && wssEndpoint(main_, host, port);
}

bool LoginScr::offersTls() const {
  // No probe yet, or a result other than Yes, offers nothing. paint and updateKey both ask here,
  // so the button takes clicks only under the conditions that draw it.
  return tlsProbe_ && tlsProbe_->result() == WssTlsProbe::Result::Yes && !isEncrypted() &&
         NetConfig::ChoPhepChonMayChu();
}

void LoginScr::probeTls() {
  std::string host;
  int port = 0;
  if (!main_.session().isConnected() || isEncrypted() || !NetConfig::ChoPhepChonMayChu() ||
      !wssEndpoint(main_, host, port)) {
    return;
  }
  // A probe for this endpoint is kept whether or not it has finished. Without this test update
  // would start a new one on every frame; only another host or port replaces it.
  if (tlsProbe_ && tlsProbe_->host() == host && tlsProbe_->port() == port) return;
  tlsProbe_ = std::make_unique<WssTlsProbe>(host, port);
}

// With the TLS switch on, WebSocket is encrypted at once; otherwise the switch is fixed for
// this run, so it is stored for the next one.
void LoginScr::useTls() {
  GameCanvas& c = main_.gameCanvas();
  NetConfig::Chon(GiaoThucMang::WSS);
  if (NetConfig::DungTls()) {
    // The current session is closed first, so that connect starts a new one with the protocol just
    // chosen.
    main_.session().close();
    c.connect();
    return;
  }
  NetConfig::LuuTls(true);
  c.startOK("Đã chọn WSS có mã hóa (TLS). Xin khởi động lại game để dùng.", GameCanvas::EXIT_CLIENT, {});
}

// ---------------------------------------------------------------------------------------
// What the server's login messages call for

void LoginScr::forgetTemporaryAccount() {
  Rms& rms = main_.rms();
  const std::string index = std::to_string(main_.serverListScreen().ipSelect);
  // Blanked and not removed: guestRecord returns an empty string either way, which doLogin and
  // guestStart take as having no guest account.
  rms.saveRMSString(std::string(RecordNames::userAo) + index, "");
  rms.saveRMSString(std::string(RecordNames::passAo) + index, "");
}

void LoginScr::saveTemporaryAccount(const std::string& name) {
  Rms& rms = main_.rms();
  const std::string index = std::to_string(main_.serverListScreen().ipSelect);
  rms.saveRMSString(std::string(RecordNames::userAo) + index, name);
  rms.saveRMSString(std::string(RecordNames::passAo) + index, "");
  tfUser.setText(name);
}

void LoginScr::sendLogin(const std::string& user, const std::string& pass, const std::string& version,
                         int8_t type) {
  main_.service().login(user, pass, version, type);
  // Type 0 is an account login and type 1 a guest's; only accounts are passed to ModFunc.
  if (type == 0) main_.modFunc().AddAccount(user, pass);
  main_.features().publish(event::LoginSent{});
}

void LoginScr::autoLogin() {
  if (!main_.session().isConnected() || !main_.serverListScreen().loadScreen) return;
  // AutoLogin is asked last, so the hub is consulted only on frames when a login could really go
  // out.
  if (!main_.modFunc().AutoLogin()) return;
  if (main_.gameCanvas().currentScreen != this) switchToMe();
  // Needed again when this screen was already current and switchToMe was skipped. The fields and
  // doLogin both read the stored records, so the hub's choice reaches them that way.
  setUserPass();
  doLogin();
}

void LoginScr::loginTemporaryAccount(const std::string& name) {
  isLogin2 = true;
  // Sent directly, because doLogin would prefer a stored account to the guest name given here.
  sendLogin(name, "", main_.midlet()->VERSION, 1);
}

}  // namespace kvo

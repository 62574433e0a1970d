/*
 * Keeps the server list in use, the chosen server and the button column, and drives the connection
 * from them frame by frame. A list comes in as text or from the stored record, is split into
 * parallel arrays, and ends in loadIP, which picks a server, hands its address to the midlet and
 * connects. After that, update counts flagServer down and runAutoConnect decides whether to wait,
 * try again or ask about another server. The network side reports back through onMainConnected and
 * attemptFailed, which share testConnect, failedAttempts_ and retryDue_ with that loop. Button and
 * dialog commands all arrive in perform.
 */
#include "shell/ServerListScreen.h"

#include "shell/SessionWiring.h"

#include <algorithm>
#include <random>

#include "net/NetConfig.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/GameMidlet.h"
#include "protocol/ISessionControl.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "shell/MsgDlg.h"
#include "shell/NutCuuHo.h"
#include "shell/Paint.h"
#include "shell/SoundMn.h"
#include "shell/ServerScr.h"
#include "shell/SplashScr.h"
#include "platform/base/Text.h"
#include "protocol/Service.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "world/World.h"

namespace kvo {
namespace {

constexpr int32_t BUTTON_W = 170, BUTTON_GAP = 30;
// These ids share one switch in perform with the public ones in the header, so a new id must
// differ from both sets.
constexpr int32_t DELETE_CONFIRM = 15, DELETE_CANCEL = 16, PICKER = 18, KEEP_TRYING = 19,
                  WIPE_AND_SHOW = 1, CANCEL_DOWNLOAD = 4, DOWNLOAD = 2, REFRESH_MENU = 5,
                  MENU_PICK = 6, LOW_GRAPHIC = 9, HIGH_GRAPHIC = 10, CONNECT = 1000;

}  // namespace

// Only registers the screen and copies the built-in list text. The arrays stay empty until LoadIP
// or GetServerList fills them, so hasList is false at first.
ServerListScreen::ServerListScreen(Main& main) : mScreen(main) {
  GameCanvas& c = main.gameCanvas();
  c.serverScreen = this;
  linkDefault = ListIP = main.management().IpServer;
  linkweb = main.management().LinkWeb;
}

ServerListScreen::~ServerListScreen() {
  GameCanvas& c = main_.gameCanvas();
  // Another server screen may have registered itself since, and its pointer must survive this
  // one's end.
  if (c.serverScreen == this) c.serverScreen = nullptr;
}

void ServerListScreen::onCanvasAction(int32_t idAction) {
  GameCanvas& canvas = main_.gameCanvas();
  if (idAction == GameCanvas::DATA_DOWNLOADED) {
    // runAutoConnect does nothing while loadScreen is false, so this also lets the connection loop
    // start.
    loadScreen = true;
    // A player already at the login screen is left there.
    if (canvas.currentScreen != canvas.loginScr) switchToMe2();
  } else if (idAction == GameCanvas::RETRY_LOGIN) {
    canvas.connect();
    main_.service().setClientType(clientType(main_));
    main_.loginScr().doLogin();
  }
}

void ServerListScreen::logProblem(const std::string& line) const { mSystem::warn(line); }

// ---------------------------------------------------------------------------------------
// The list

void ServerListScreen::applyList(const ServerListData& list) {
  // The four arrays and hasConnected share one index per server, so they are always refilled
  // together. ipSelect is not touched here and may not fit the new list; both callers go on to
  // loadIP, which chooses it again.
  nameServer.clear();
  address.clear();
  port.clear();
  language.clear();
  for (const ServerEntry& e : list.servers) {
    nameServer.push_back(e.name);
    address.push_back(e.host);
    port.push_back(e.port);
    language.push_back(e.language);
  }
  // A new list starts with no server marked as tried, which lets thuMayChuKeTiep go through all of
  // it.
  hasConnected.assign(address.size(), false);
  lengthServer = list.lengthServer;
  serverPriority = list.serverPriority;
}

// Parsing finishes before anything is changed, so a bad text or one with fewer than two fields
// returns false with the old list intact. A good one runs the whole chain: applyList, SaveIP,
// loadIP, and so a connection.
bool ServerListScreen::GetServerList(const std::string& str) {
  std::optional<ServerListData> list;
  try {
    list = ServerList::parse(str);
  } catch (const ServerListError& e) {
    logProblem(std::string("GetServerList: danh sách máy chủ hỏng, giữ danh sách cũ: ") + e.what());
    return false;
  }
  // Counted for the debug line alone: "a,b,c" has two commas and gives 3, while an empty text
  // gives 0.
  const size_t fields = str.empty() ? 0 : std::count(str.begin(), str.end(), ',') + 1;
  mSystem::debug("tem leng= " + std::to_string(fields));
  if (!list) return false;
  // Loaded before the list is applied, because the random choice in selectFromRecord depends on
  // the current language. loadIP then loads the language of the server it picked.
  main_.resources().loadLanguague(list->interfaceLanguage);
  applyList(*list);
  SaveIP();
  // The server button names the server the header names.
  if (main_.gameCanvas().currentScreen == this) initCommand();
  return true;
}

// Storing is not the last step: loadIP follows, so a call here also selects a server and connects.
void ServerListScreen::SaveIP() {
  main_.rms().saveRMSString(RecordNames::KVlink2, ServerList::scramble(linkDefault));
  loadIP();
}

// The new text is stored without being parsed. loadIP still chooses from the arrays in memory, and
// the text takes effect when LoadIP reads the record.
void ServerListScreen::SaveIPNew(const std::string& ip) {
  main_.rms().saveRMSString(RecordNames::KVlink2, ServerList::scramble(ip));
  loadIP();
}

// Tries the stored copy and falls back to linkDefault when the record is missing, empty, not hex
// pairs, without a valid entry, or when a step throws. Unlike loadIP, which chooses from the
// arrays already filled, this one fills them first.
void ServerListScreen::LoadIP() {
  auto builtIn = [this] { GetServerList(linkDefault); };
  try {
    // A list given on the command line replaces the stored one too.
    if (main_.management().serverListFromCommandLine) return builtIn();
    const std::optional<std::string> stored = main_.rms().loadRMSString(RecordNames::KVlink2);
    if (!stored || stored->empty()) return builtIn();
    const std::optional<std::string> decoded = ServerList::unscramble(*stored);
    if (!decoded || decoded->empty()) return builtIn();
    main_.resources().loadLanguague(0);
    const std::vector<ServerEntry> entries =
        ServerList::parseStored(*decoded, [this](const std::string& line) { logProblem(line); });
    if (entries.empty()) {
      logProblem("No valid servers found");
      return builtIn();
    }
    ServerListData list;
    list.servers = entries;
    // parseStored gives every entry language 0, so the whole list counts as the first group.
    list.lengthServer = {static_cast<int32_t>(entries.size()), 0, 0};
    applyList(list);
    const int stored_ = main_.rms().loadRMSInt(RecordNames::svselect);
    // A record left from a longer list may point past the end: 7 with five servers becomes 0.
    ipSelect = stored_ >= 0 && stored_ < static_cast<int>(address.size()) ? stored_ : 0;
    // A priority that is not negative keeps loadIP from the random choice when there is no stored
    // selection.
    serverPriority = static_cast<int8_t>(ipSelect);
    loadIP();
  } catch (const std::exception& e) {
    logProblem(std::string("LoadIP Error: ") + e.what());
    builtIn();
  }
}

// Returns an empty string when there is no list or the selection is out of range, so captions can
// be built before a list is loaded.
std::string ServerListScreen::tenMayChu() const {
  if (!hasList() || ipSelect < 0 || ipSelect >= static_cast<int>(nameServer.size())) return {};
  return nameServer[static_cast<size_t>(ipSelect)];
}

// Turns the list's default into an index that can be used: -1 (random) or a number past the end
// gives 0.
int ServerListScreen::mayChuMacDinh() const {
  if (hasList() && serverPriority >= 0 && serverPriority < static_cast<int>(address.size())) {
    return serverPriority;
  }
  return 0;
}

// Takes the first server not yet marked, in list order, and returns false once all are marked. It
// sets the midlet's address and stores the choice but does not connect; that is left to the
// caller.
bool ServerListScreen::thuMayChuKeTiep() {
  for (size_t i = 0; i < hasConnected.size(); ++i) {
    if (hasConnected[i]) continue;
    hasConnected[i] = true;
    ipSelect = static_cast<int32_t>(i);
    main_.midlet()->IP = address[i];
    main_.midlet()->PORT = port[i];
    storeSelection();
    return true;
  }
  return false;
}

void ServerListScreen::storeSelection() { main_.rms().saveRMSInt(RecordNames::svselect, ipSelect); }

// Order of choice: the stored index, then the list's default, then a random server of the current
// language. With a non-empty list each branch leaves ipSelect inside the arrays, which loadIP
// relies on when it indexes them without a check.
void ServerListScreen::selectFromRecord() {
  const int stored = main_.rms().loadRMSInt(RecordNames::svselect);
  const int count = static_cast<int>(address.size());
  if (stored >= 0) {
    // The index was stored but the list has become shorter, so the default takes its place.
    ipSelect = stored < count ? stored : mayChuMacDinh();
    return;
  }
  if (serverPriority >= 0) {
    ipSelect = mayChuMacDinh();
    return;
  }
  // A random server among those of the current language, grouped in list order.
  const int lang = std::clamp<int>(main_.resources().language, 0, 2);
  int start = 0;
  // Skips the groups of the lower languages. With lengthServer {3, 2, 4} and language 1, start is
  // 3 and n is 2, so the pick is index 3 or 4.
  for (int l = 0; l < lang; ++l) start += lengthServer[static_cast<size_t>(l)];
  const int n = lengthServer[static_cast<size_t>(lang)];
  // An empty group would make the remainder below divide by zero, and counts that do not fit the
  // arrays would give an index past the end.
  if (n <= 0 || start + n > count) {
    ipSelect = 0;
    return;
  }
  std::random_device rd;
  ipSelect = start + static_cast<int>(rd() % static_cast<unsigned>(n));
}

// Does nothing without a list. Otherwise the midlet's address, port and language must all be set
// before connect at the end.
void ServerListScreen::loadIP() {
  if (!hasList()) return;
  selectFromRecord();
  storeSelection();
  const auto i = static_cast<size_t>(ipSelect);
  // Marked as tried, so thuMayChuKeTiep moves on to a different server.
  if (i < hasConnected.size()) hasConnected[i] = true;
  GameMidlet& midlet = *main_.midlet();
  midlet.IP = address[i];
  midlet.PORT = port[i];
  midlet.LANGUAGE = language[i];
  main_.resources().loadLanguague(language[i]);
  main_.loginScr().serverName = nameServer[i];
  main_.gameCanvas().connect();
}

// ---------------------------------------------------------------------------------------
// Endpoints and captions

std::string ServerListScreen::diemNoi(GiaoThucMang gt) const {
  // Describes the selected server if there is one, else the first server of the built-in text,
  // else the address the midlet holds.
  if (hasList() && ipSelect >= 0 && ipSelect < static_cast<int>(address.size())) {
    const auto i = static_cast<size_t>(ipSelect);
    return NetConfig::MoTaDiemNoi(gt, ipSelect, address[i], port[i]);
  }
  try {
    // linkDefault is parsed afresh, without touching the arrays. If it is malformed the error is
    // dropped and the midlet's address is used, since this only feeds a caption.
    if (auto builtIn = ServerList::parse(linkDefault); builtIn && !builtIn->servers.empty()) {
      const ServerEntry& e = builtIn->servers.front();
      return NetConfig::MoTaDiemNoi(gt, 0, e.host, e.port);
    }
  } catch (const ServerListError&) {
  }
  const GameMidlet* midlet = const_cast<Main&>(main_).midlet();
  return midlet != nullptr ? NetConfig::MoTaDiemNoi(gt, 0, midlet->IP, midlet->PORT) : std::string();
}

std::string ServerListScreen::diemNoiHienTai() const { return diemNoi(NetConfig::GiaoThuc()); }

std::string ServerListScreen::nhanNutGiaoThuc() const {
  return std::string("Kết nối: ") + (NetConfig::GiaoThuc() == GiaoThucMang::WSS ? "WSS" : "TCP");
}

std::string ServerListScreen::nhanNutChoi(const std::string& acc) const {
  if (!acc.empty()) {
    std::string caption = "Chơi TK";
    // An account text containing a comma is left out, and the caption stays "Chơi TK".
    if (acc.find(',') == std::string::npos) caption += ": " + acc;
    // A caption of 23 is kept whole; from 24 on it is cut to 23 and gets three dots, 26 in all.
    if (Utf8Chars::count(caption) >= MAX_PLAY_CAPTION + 1) {
      caption = Utf8Chars::prefix(caption, MAX_PLAY_CAPTION) + "...";
    }
    return caption;
  }
  // The record name ends in the server index, so each server has its own guest and this caption
  // can change with the selection. initCommand has to run again after a switch.
  const auto guest = main_.rms().loadRMSString(std::string(RecordNames::userAo) + std::to_string(ipSelect));
  return guest && !guest->empty() ? "Chơi tiếp" : "Chơi mới";
}

std::string ServerListScreen::storedAccount() const {
  return main_.rms().loadRMSString(RecordNames::acc).value_or("");
}

// Decides both whether "Chơi mới" gets its own button and whether play logs in or makes a new
// guest, so the two agree.
bool ServerListScreen::hasAccountOrGuest() const {
  if (!storedAccount().empty()) return true;
  const auto guest = main_.rms().loadRMSString(std::string(RecordNames::userAo) + std::to_string(ipSelect));
  return guest && !guest->empty();
}

// ---------------------------------------------------------------------------------------
// Operations

void ServerListScreen::initCommand() {
  // Rebuilds the whole column, as captions and the number of buttons depend on the account, the
  // guest and the chosen server. Between four and six buttons result, so code needing a position
  // uses the two chiSoNut indexes, not fixed numbers.
  cmd.clear();
  auto add = [this](std::string caption, int32_t action) {
    cmd.push_back(std::make_shared<Command>(main_, std::move(caption), this, action));
  };
  add(nhanNutChoi(storedAccount()), CHOI);
  if (hasAccountOrGuest()) add("Chơi mới", CHOI_MOI);
  add("Đổi tài khoản", DOI_TK);
  // Stays -1 when choosing a server is not allowed and the button is absent.
  chiSoNutMayChu = -1;
  if (NetConfig::ChoPhepChonMayChu()) {
    chiSoNutMayChu = static_cast<int32_t>(cmd.size());
    add("Máy chủ: " + tenMayChu(), MAY_CHU);
  }
  add("Xóa dữ liệu", XOA_DU_LIEU);
  chiSoNutTrangThai = static_cast<int32_t>(cmd.size());
  add(nhanNutGiaoThuc(), DOI_GIAO_THUC);
  const GameCanvas& c = main_.gameCanvas();
  const int n = static_cast<int>(cmd.size());
  for (int i = 0; i < n; ++i) {
    Command& b = *cmd[static_cast<size_t>(i)];
    b.w = BUTTON_W;
    b.h = c.cmdH;
    b.x = c.hw - BUTTON_W / 2;
    // Each button shifts the column up by 15, half of the gap, to keep it centred around the same
    // height. Five buttons start at hh - 47 and the last is at hh + 73.
    b.y = c.hh - 15 * n + 28 + BUTTON_GAP * i;
  }
  // The column may have lost a button, and updateKey indexes cmd with selected.
  if (selected >= n) selected = 0;
}

void ServerListScreen::switchToMe() {
  main_.sound().stopAll();
  initCommand();
  isWait_ = false;
  main_.world().isLoadingMap = false;
  const auto res = main_.rms().loadRMSString(RecordNames::ResVersion);
  // True while no resource version is stored. switchToMe2 skips this check and leaves the sounds
  // playing.
  isGetData_ = !res || res->empty();
  mScreen::switchToMe();
}

void ServerListScreen::switchToMe2() {
  initCommand();
  isWait_ = false;
  main_.world().isLoadingMap = false;
  mScreen::switchToMe();
}

void ServerListScreen::startAttempt() {
  // update takes one off per frame step; until it reaches 0, runAutoConnect starts nothing new.
  flagServer = ATTEMPT_STEPS;
  isWait_ = true;
  // A message already up (why the player is back here) stays until it is read.
  GameCanvas& c = main_.gameCanvas();
  if (c.currentDialog == nullptr) c.startWaitDlg(main_.resources().PLEASEWAIT);
}

void ServerListScreen::endAttempt() {
  flagServer = 0;
  isWait_ = false;
  GameCanvas& c = main_.gameCanvas();
  // Closes the message only if it is the waiting one, so a question or notice on screen stays for
  // the player.
  if (c.currentDialog == c.msgdlg.get() && c.msgdlg->isWait) c.endDlg();
}

// Switches to the server in ipSelect, which the caller sets first. If that server is already
// connected and answering, the session is kept and only the captions, language and record are
// refreshed.
void ServerListScreen::selectServer() {
  if (!NetConfig::ChoPhepChonMayChu() || !hasList()) return;
  if (ipSelect < 0 || ipSelect >= static_cast<int>(address.size())) ipSelect = 0;
  const auto i = static_cast<size_t>(ipSelect);
  GameMidlet& midlet = *main_.midlet();
  // The server in use, still answering: nothing to connect anew.
  const bool inUse = testConnect == 2 && main_.session().isConnected() && midlet.IP == address[i] &&
                     midlet.PORT == port[i];
  if (!inUse) {
    startAttempt();
    // The old session is closed before the midlet gets the new address. inUse had to be worked out
    // earlier still, while the midlet held the address of the running session.
    main_.session().close();
  }
  midlet.IP = address[i];
  midlet.PORT = port[i];
  midlet.LANGUAGE = language[i];
  storeSelection();
  main_.resources().loadLanguague(language[i]);
  main_.loginScr().serverName = nameServer[i];
  initCommand();
  loadScreen = true;
  isAutoConect = true;
  if (inUse) return;
  countDieConnect = 0;
  testConnect = -1;
  forgetFailedAttempts();
  // The attempt the wait is for starts now: left to the auto-connect steps, it would begin
  // only after the wait, and they would find it failed.
  main_.gameCanvas().connect();
}

void ServerListScreen::moManHinhChonMayChu() {
  if (!NetConfig::ChoPhepChonMayChu()) return;
  main_.serverScr().switchToMe();
}

void ServerListScreen::doUpdateServer() {
  // The list in force is the built-in one (or the one the server pushed): parse it again.
  GetServerList(linkDefault);
}

void ServerListScreen::doiGiaoThucMang() {
  GameCanvas& c = main_.gameCanvas();
  // On the web the transport cannot be switched, so the button only shows the endpoint.
  if (NetConfig::LaWeb()) {
    c.startOKDlg("Kết nối: WSS\n" + diemNoiHienTai());
    return;
  }
  NetConfig::Chon(NetConfig::GiaoThuc() == GiaoThucMang::TCP ? GiaoThucMang::WSS : GiaoThucMang::TCP);
  // The running session uses the former transport, so it is closed and connect at the end opens
  // one with the new choice.
  main_.session().close();
  countDieConnect = 0;
  testConnect = 0;
  forgetFailedAttempts();
  isAutoConect = true;
  initCommand();
  c.connect();
}

void ServerListScreen::cancel() {
  endAttempt();
  bigOk = false;
  percent = 0;
  stopDownload = true;
  switchToMe2();
}

void ServerListScreen::reloadAndShow() {
  loadScreen = true;
  switchToMe2();
}

// Unlike wipeStore, this sets loadScreen, so runAutoConnect may try again as soon as no flagServer
// count is pending.
void ServerListScreen::afterReset() {
  countDieConnect = 0;
  testConnect = -1;
  loadScreen = true;
  isAutoConect = true;
}

std::string ServerListScreen::selectedHost() const {
  if (ipSelect >= 0 && ipSelect < static_cast<int>(address.size())) return address[static_cast<size_t>(ipSelect)];
  const GameMidlet* midlet = const_cast<Main&>(main_).midlet();
  return midlet != nullptr ? midlet->IP : std::string();
}

int ServerListScreen::selectedPort() const {
  if (ipSelect >= 0 && ipSelect < static_cast<int>(port.size())) return port[static_cast<size_t>(ipSelect)];
  const GameMidlet* midlet = const_cast<Main&>(main_).midlet();
  return midlet != nullptr ? midlet->PORT : 0;
}

void ServerListScreen::attemptFailed() {
  if (failedAttempts_ >= MAX_RETRIES) return;  // the attempt's wait runs out, then the question
  // From here flagServer measures the pause instead of the wait. The shift doubles it with each
  // failure: 50, 100, 200, then 400 steps.
  flagServer = RETRY_STEPS << failedAttempts_;
  ++failedAttempts_;
  retryDue_ = true;
}

void ServerListScreen::forgetFailedAttempts() {
  failedAttempts_ = 0;
  retryDue_ = false;
}

void ServerListScreen::onMainConnected() {
  // The value 2 means the server has answered; an open session alone does not stop the
  // auto-connect loop.
  testConnect = 2;
  forgetFailedAttempts();
  storeSelection();
  // An answer later than the attempt's wait: the server is up after all, so the question
  // whether to change servers is no longer one.
  if (serverDownQuestionShown()) main_.gameCanvas().endDlg();
}

bool ServerListScreen::serverDownQuestionShown() const {
  const GameCanvas& c = main_.gameCanvas();
  const std::shared_ptr<Command> yes = c.msgdlg ? c.msgdlg->left : nullptr;
  // The message dialog is shared, so the question is recognised by its left command: the PICKER
  // action reporting to this screen.
  return c.currentDialog == c.msgdlg.get() && yes && yes->idAction == PICKER && yes->actionListener == this;
}

void ServerListScreen::play() {
  LoginScr& login = main_.loginScr();
  login.switchToMe();
  // The login screen comes up first in both cases. The guest looked for is the one of the selected
  // server.
  if (hasAccountOrGuest()) {
    login.doLogin();
    return;
  }
  newGuest();
}

// A new guest: the server makes an account and answers with its name (-101).
void ServerListScreen::newGuest() {
  GameCanvas& c = main_.gameCanvas();
  main_.loginScr().switchToMe();
  c.connect();
  main_.service().login2("");
  c.startWaitDlg();
}

void ServerListScreen::wipeStore() {
  main_.session().close();
  countDieConnect = 0;
  testConnect = -1;
  // Holds runAutoConnect back after the wipe until something sets loadScreen again.
  loadScreen = false;
  isGetData_ = false;
  main_.rms().clearAll();
}

void ServerListScreen::perform(int32_t idAction, const std::any& p) {
  GameCanvas& c = main_.gameCanvas();
  const mResources& r = main_.resources();
  switch (idAction) {
    case WIPE_AND_SHOW:
    case CANCEL_DOWNLOAD:
      wipeStore();
      switchToMe2();
      break;
    case DOWNLOAD:
      cmdDownload = std::make_shared<Command>(main_, r.huy, this, CANCEL_DOWNLOAD);
      center = cmdDownload;
      main_.service().updateData();
      main_.service().getResource(1);
      break;
    case CHOI:
      play();
      break;
    case REFRESH_MENU:
    case MAY_CHU:
    case PICKER:
      c.endDlg();
      moManHinhChonMayChu();
      break;
    case MENU_PICK:
      // The index travels as an int in the command's payload; with any other content the pick is
      // ignored.
      if (const auto* index = std::any_cast<int>(&p)) {
        ipSelect = *index;
        selectServer();
      }
      break;
    case DOI_TK:
      main_.loginScr().switchToMe();
      break;
    case XOA_DU_LIEU:
      c.startYesNoDlg(main_.nutCuuHo().deleteDataQuestion(), DELETE_CONFIRM, {}, DELETE_CANCEL, {});
      // The dialog's commands report to this screen, not to the canvas.
      c.msgdlg->left->actionListener = this;
      c.msgdlg->center->actionListener = this;
      c.msgdlg->right->actionListener = this;
      break;
    case LOW_GRAPHIC:
    case HIGH_GRAPHIC:
      // The record holds 1 for low and 0 for high graphics, and the message that follows leads to
      // the client's exit.
      main_.rms().saveRMSInt(RecordNames::lowGraphic, idAction == LOW_GRAPHIC ? 1 : 0);
      c.startOK(r.plsRestartGame, GameCanvas::EXIT_CLIENT, {});
      break;
    case DELETE_CONFIRM:
      main_.rms().clearAll();
      c.startOK("Xin khởi động lại game để cập nhật dữ liệu", GameCanvas::EXIT_CLIENT, {});
      break;
    case DELETE_CANCEL:
      c.endDlg();
      break;
    case KEEP_TRYING:
      c.endDlg();
      forgetFailedAttempts();
      // A connection the server never answered goes, so trying again starts a new one.
      if (testConnect != 2) main_.session().close();
      // No attempt left pending, so the next step tries again at once.
      flagServer = 0;
      countDieConnect = 0;
      testConnect = -1;
      isAutoConect = true;
      break;
    case DOI_GIAO_THUC:
      doiGiaoThucMang();
      break;
    case CONNECT:
      c.connect();
      break;
    case CHOI_MOI:
      newGuest();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Frame step

void ServerListScreen::runAutoConnect() {
  GameCanvas& c = main_.gameCanvas();
  // A session that is open but has had no answer counts as not connected, so it still leads to the
  // question below.
  const bool connected = main_.session().isConnected() && testConnect == 2;
  if (!loadScreen || !isAutoConect || c.currentScreen != this || connected) return;
  // Goes up even while a wait is running, so it is far past 4 when the wait ends.
  if (++countDieConnect >= COUNT_DIE_WRAP) countDieConnect = 0;
  if (flagServer > 0) return;
  // From a count of 0, the first step makes it 1 and starts an attempt. When the 100 steps are
  // over the count is about 101, so another attempt then needs retryDue_; otherwise the question
  // comes up.
  if (countDieConnect <= 4 || retryDue_) {
    retryDue_ = false;
    startAttempt();
    c.connect();
    return;
  }
  // Still not connected to the chosen server after the attempts: a server that accepts the
  // connection but never answers is as down as one that refuses it.
  flagServer = ATTEMPT_STEPS;
  const mResources& r = main_.resources();
  if (NetConfig::ChoPhepChonMayChu()) {
    c.startYesNoDlg(r.maychutathoacmatsong + ". " + r.confirmChangeServer, PICKER, {}, KEEP_TRYING, {});
    c.msgdlg->left->actionListener = this;
    c.msgdlg->center->actionListener = this;
    c.msgdlg->right->actionListener = this;
  } else {
    countDieConnect = 0;
    testConnect = -1;
    c.startOKDlg(r.maychutathoacmatsong);
  }
}

void ServerListScreen::update() {
  main_.loginScr().autoLogin();
  if (waitToLogin_) {
    ++tWaitToLogin;
    // A waiting login goes in two stages: the server is selected at step 50, and the login is sent
    // at step 100, leaving 50 steps for the connection.
    if (tWaitToLogin == 50) selectServer();
    if (tWaitToLogin == 100) {
      main_.loginScr().doLogin();
      main_.service().finishUpdate();
      waitToLogin_ = false;
    }
  }
  // Runs before runAutoConnect, so when a wait or pause reaches 0 its dialog closes and the next
  // attempt can begin in the same step.
  if (flagServer > 0) {
    if (testConnect == 2 && main_.session().isConnected()) {
      endAttempt();
    } else if (--flagServer == 0) {
      endAttempt();
    }
  }
  for (size_t i = 0; i < cmd.size(); ++i) cmd[i]->isFocus = static_cast<int32_t>(i) == selected;
  runAutoConnect();
}

void ServerListScreen::updateKey() {
  GameCanvas& c = main_.gameCanvas();
  const int n = static_cast<int>(cmd.size());
  if (n > 0) {
    // Adding n before the remainder keeps it from going negative: with five buttons, Up on 0 gives
    // 4.
    if (c.input.pressed(InputAction::Up)) selected = (selected + n - 1) % n;
    if (c.input.pressed(InputAction::Down)) selected = (selected + 1) % n;
    if (c.input.take(InputAction::Fire)) {
      // Holds its own reference, because the action may call initCommand, which clears cmd while
      // the command is still running. The loop below walks a copy for the same reason.
      std::shared_ptr<Command> focused = cmd[static_cast<size_t>(selected)];
      focused->performAction();
      return;
    }
    for (const auto& b : std::vector<std::shared_ptr<Command>>(cmd)) {
      if (b->isPointerPressInside()) {
        // The press is used up before the action runs, so a screen opened by it does not take the
        // same press.
        c.isPointerClick = c.isPointerJustRelease = false;
        b->performAction();
        return;
      }
    }
  }
  mScreen::updateKey();
}

void ServerListScreen::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  g.setColor(0x1B2A4A);
  g.fillRect(0, 0, c.w, c.h);
  g.setColor(0x2E5A2E);
  // The height is what remains below the band's top, so rounding leaves no gap: for h = 241 it
  // starts at 180 and is 61 high.
  g.fillRect(0, c.h * 3 / 4, c.w, c.h - c.h * 3 / 4);
  g.drawString("Kovara Online", c.hw, 14, 16 | 1, 20, true, 0xF2C94C);
  const std::string server = tenMayChu();
  if (!server.empty()) {
    f.tahoma_7b_white.drawString(g, "Máy chủ: " + server + "  (" + diemNoiHienTai() + ")", c.hw,
                                 40, mFont::CENTER);
  }
  for (const auto& b : cmd) Paint::paintCommand(g, f, *b);
  mScreen::paint(g);
}

}  // namespace kvo

#pragma once
// The server screen of one variant: the parsed server list, the selected server, the play,
// account, server, data-wipe and transport buttons, and the auto-connect loop that keeps
// trying the chosen server while the screen shows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/GiaoThucMang.h"
#include "shell/IServerScreen.h"
#include "shell/ServerList.h"
#include "shell/mScreen.h"

namespace kvo {

class ServerListScreen : public mScreen, public IServerScreen {
 public:
  explicit ServerListScreen(Main& main);
  ~ServerListScreen() override;

  // Button and dialog actions.
  static constexpr int32_t CHOI = 3, DOI_TK = 7, XOA_DU_LIEU = 8, MAY_CHU = 17,
                           DOI_GIAO_THUC = 20, CHOI_MOI = 10100;
  static constexpr int32_t ATTEMPT_STEPS = 100;
  // A failed attempt is tried again after RETRY_STEPS, each pause twice the last, at most
  // MAX_RETRIES times in a row; then the loop asks whether to change servers.
  static constexpr int32_t RETRY_STEPS = 50, MAX_RETRIES = 4;
  static constexpr int32_t COUNT_DIE_WRAP = 100001;
  static constexpr size_t MAX_PLAY_CAPTION = 23;

  // --- the list ---
  // Parses a list text into new arrays and takes them only when the whole text parsed; a
  // malformed text keeps the list in use and logs why. True when the list was taken.
  bool GetServerList(const std::string& str);
  void LoadIP();
  void SaveIP();
  void SaveIPNew(const std::string& ip);
  std::string tenMayChu() const;
  int mayChuMacDinh() const;
  bool thuMayChuKeTiep() override;
  // Chooses the start server (the splash screen's loadIP): stored "svselect", else the
  // default or a random one of the current language; then connects.
  void loadIP();

  // --- endpoints and captions ---
  std::string diemNoi(GiaoThucMang gt) const;
  std::string diemNoiTcp() const { return diemNoi(GiaoThucMang::TCP); }
  std::string diemNoiWss() const { return diemNoi(GiaoThucMang::WSS); }
  std::string diemNoiHienTai() const;
  std::string nhanNutGiaoThuc() const;
  std::string nhanNutChoi(const std::string& acc) const;

  // --- operations ---
  void doiGiaoThucMang();
  void selectServer();
  void initCommand();
  void moManHinhChonMayChu();
  void doUpdateServer();
  void switchToMe() override;
  void switchToMe2();
  void perform(int32_t idAction, const std::any& p) override;
  void update() override;
  void updateKey() override;
  void paint(mGraphics& g) override;
  void canvasResized() override { initCommand(); }

  // --- IServerScreen ---
  mScreen& screen() override { return *this; }
  std::string selectedHost() const override;
  int selectedPort() const override;
  void onMainConnected() override;
  void setTestConnect(int state) override { testConnect = state; }
  void cancel() override;
  bool isWait() const override { return isWait_; }
  bool waitToLogin() const override { return waitToLogin_; }
  void clearWait() override { isWait_ = false; }
  bool isGetData() const override { return isGetData_; }
  void reloadAndShow() override;
  void resetDeadConnections() override { countDieConnect = 0; }
  void attemptFailed() override;
  void afterReset() override;
  void onCanvasAction(int32_t idAction) override;

  // --- the list in use (parallel arrays) ---
  std::vector<std::string> nameServer, address;
  std::vector<int32_t> port;
  std::vector<int8_t> language;
  std::vector<bool> hasConnected;
  std::array<int32_t, 3> lengthServer{};
  int8_t serverPriority = 0;
  int32_t ipSelect = 0;
  int32_t selected = 0;
  std::string linkDefault, ListIP, linkweb;
  bool isMultiSever = false;

  // --- connection state ---
  int32_t testConnect = -1;
  int32_t countDieConnect = 0;
  int32_t flagServer = 0;
  bool isAutoConect = true, loadScreen = false;
  bool waitToLogin_ = false;
  int32_t tWaitToLogin = 0;
  bool bigOk = false, isGetData_ = false, stopDownload = false;
  int32_t percent = 0;
  bool isWait_ = false;
  int32_t failedAttempts_ = 0;  // in a row, each followed by a pause
  bool retryDue_ = false;       // the pause running is before another attempt

  // The buttons, top to bottom.
  std::vector<std::shared_ptr<Command>> cmd;
  int32_t chiSoNutMayChu = -1, chiSoNutTrangThai = 0;
  int32_t dataSize = 0;
  std::shared_ptr<Command> cmdUpdateServer, cmdDeleteRMS, cmdDownload, cmdStart;

 private:
  void applyList(const ServerListData& list);
  bool hasList() const { return !address.empty(); }
  void storeSelection();
  void selectFromRecord();
  void startAttempt();
  void endAttempt();
  void runAutoConnect();
  // A new run of attempts (connected, another server or transport, "keep trying"): the
  // pauses start short again.
  void forgetFailedAttempts();
  // The auto-connect loop's question (server down: change servers?) is the dialog up.
  bool serverDownQuestionShown() const;
  void play();
  void newGuest();
  void wipeStore();
  bool hasAccountOrGuest() const;
  std::string storedAccount() const;
  void logProblem(const std::string& line) const;
};

}  // namespace kvo

#pragma once
// Settings and switches of the variant's automation hub.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

class Main;

class ModFunc {
 public:
  explicit ModFunc(Main& main) : main_(main) {}

  Main& main() { return main_; }

  // The hub's scheduler may run (set once a map has loaded).
  bool canUpdate = false;
  // The hub's step in the game screen's update.
  void Update() {}

  // Hub panels during which a tap on the map does not walk.
  bool isShowMenuChat = false, isEditButton = false, isShowFilterList = false;

  // Switches the server's messages touch (ModFuncReactions.cpp).
  int32_t maxPhale = -1, currPhale = -1;  // requested and current star count
  bool isAutoBuying = false;               // a bulk purchase runs
  int32_t indexAutoPoint = -1;             // potential-point spending, -1: not running
  int64_t pointIncrease = 0;
  bool autoPointForPet = false;
  struct AutoLogin {
    bool waitToNextLogin = false;
  } autoLogin;
  int32_t paramIntrinsic = -1;             // intrinsic reroll target, -1: not running
  std::string watchedIntrinsic;            // name of the intrinsic being rolled for
  std::vector<std::string> listNotifTichXanh;  // scrolling notices
  static constexpr std::size_t MAX_NOTIF_TICH_XANH = 32;
  static constexpr int ACTION_TAN_SAT = 44, ACTION_TAN_SAT_PLAYER = 48;

  void AddNotifTichXanh(const std::string& text);
  // The server's alert text (-26): a spent point budget or a full bag ends those runs.
  void onServerAlert(const std::string& text);
  // An NPC speaks (32): the upgrade NPC saying the maximum is reached ends the star target.
  void onNpcDialog(int16_t npcId, const std::string& text);
  // An intrinsic result: ends the reroll when the watched one reached its target.
  void CheckAutoIntrinsic(const std::string& info);
  // Hub actions reached from messages (44: massacre of monsters, 48: of players).
  void perform(int idAction, bool value);

 private:
  Main& main_;
};

}  // namespace kvo

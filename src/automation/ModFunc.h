#pragma once
// The variant's automation hub, a feature of the variant: its settings and switches, its
// scheduler (which also runs route travel) and its reactions to the server's notices.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Feature.h"

namespace kvo {

class MapState;
struct ServerUi;
class PickMob;
class AutoXmap;

class ModFunc final : public Feature {
 public:
  ModFunc(MapState& map, ServerUi& ui, PickMob& pickMob, AutoXmap& autoXmap)
      : map_(map), ui_(ui), pickMob_(pickMob), autoXmap_(autoXmap) {}

  std::string_view name() const override { return "ModFunc"; }
  // Once a map has loaded: route travel's step, then the hub's.
  void step() override;
  // The notices the hub reacts to; it consumes the long NPC message while hunting.
  bool onEvent(const GameEvent& event) override;
  bool holdsMapTaps() const override { return isShowMenuChat || isEditButton || isShowFilterList; }

  // The hub's scheduler may run (set once a map has loaded).
  bool canUpdate = false;
  // The hub's step.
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
  MapState& map_;
  ServerUi& ui_;
  PickMob& pickMob_;
  AutoXmap& autoXmap_;
};

}  // namespace kvo

#include "automation/ModFunc.h"
// The go-back trip: action 38 remembers where the character stands; switched on while it is
// dead, it also sends it home and then brings it back there (HuntAids' GoBackTrip, stepped by
// the hub on the frame thread). The trip ends with its switch, when the variant leaves the
// game screen and when the connection goes (the reset to the login screen).
#include <nlohmann/json.hpp>

#include "automation/AutoXmap.h"
#include "automation/PickMob.h"
#include "game/Actions.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"
#include "world/formats/WorldData.h"

namespace kvo {

namespace {

// The trip's view of the variant.
class HubGoBack final : public GoBackGame {
 public:
  HubGoBack(HubParts& p, ModFunc& hub) : p_(p), hub_(hub) {}
  int64_t now() const override { return mSystem::currentTimeMillis(); }
  int mapId() const override { return p_.tileMap.mapID; }
  int zone() const override { return p_.tileMap.zoneID; }
  int homeMap() const override { return formats::WorldData::builtin().homeMap(p_.world.myCharz()->cgender); }
  bool magicTreeHasPeas() const override { return p_.world.magicTree.beans > 0; }
  void askMagicTree() override { p_.service.magicTree(1); }
  void pressConfirm() override { p_.host.pressConfirm(); }
  const std::vector<std::shared_ptr<ItemMap>>& items() const override { return p_.map.vItemMap.items(); }
  void walkTo(int x) override {
    p_.world.myCharz()->cx = x;
    p_.actions.charMove();
  }
  void pickItem(int32_t itemMapID) override {
    if (const auto item = p_.map.findItemMap(itemMapID)) p_.actions.pickItem(*item);
  }
  void travelTo(int mapId) override { p_.autoXmap.StartRunToMapId(mapId); }
  void requestChangeZone(int zone) override { p_.service.requestChangeZone(zone, -1); }
  void moveTo(int x, int y) override { hub_.MoveTo(x, y); }
  void startAutoPlay() override { p_.map.isAutoPlay = true; }

 private:
  HubParts& p_;
  ModFunc& hub_;
};

}  // namespace

void ModFunc::setUpGoBack() { goBackGame_ = std::make_unique<HubGoBack>(p_, *this); }

void ModFunc::goBackPoint() {
  PickMob& pick = p_.pickMob;
  const auto me = this->me();
  pick.mapGoback = p_.tileMap.mapID;
  pick.zoneGoback = p_.tileMap.zoneID;
  pick.xGoback = me->cx;
  pick.yGoback = me->cy;
  pick.isGoBack = !pick.isGoBack;
  if (pick.isGoBack) {
    say("Map Goback: " + p_.tileMap.mapName + " | Khu: " + std::to_string(pick.zoneGoback));
    say("Tọa độ X: " + std::to_string(pick.xGoback) + " | Y: " + std::to_string(pick.yGoback));
    if (me->cHP < 1 || me->statusMe == Char::A_DEAD) {
      p_.service.returnTownFromDead();
      GoBack();
    }
  } else {
    goBackTrip_.stop();
  }
  sayToggle("Goback tọa độ ", pick.isGoBack);
}

// A second start while one runs begins again from the new point.
void ModFunc::GoBack() {
  const PickMob& pick = p_.pickMob;
  goBackTrip_.start({pick.mapGoback, pick.zoneGoback, pick.xGoback, pick.yGoback}, now());
}

void ModFunc::stepGoBack() { goBackTrip_.step(*goBackGame_, p_.pickMob.isGoBack); }

nlohmann::json ModFunc::goBackState() const {
  const auto& to = goBackTrip_.point();
  return {{"stage", goBackTrip_.stageName()}, {"to", {{"map", to.map}, {"zone", to.zone}, {"x", to.x}, {"y", to.y}}}};
}

}  // namespace kvo

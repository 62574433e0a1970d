// The features the hub schedules and switches that later work builds (automatic items and
// the filter, the character automation, the go-back trip); boss focus and the zone sweep are
// HuntAids.h's.
// Until then each says once in the log that it is not built yet.
#include "automation/ModFunc.h"

#include "automation/HuntAids.h"
#include "protocol/Service.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

void ModFunc::UseItemAuto() {
  if (!listItemAuto.empty()) notBuiltYet_("Automatic item use");
}
void ModFunc::DoFilter() { notBuiltYet_("The item filter"); }
void ModFunc::quayThuongDe() { notBuiltYet_("The automatic lucky wheel"); }
void ModFunc::AutoFocusBoss() {
  if (const auto boss = bossToFocus(p_.map.vCharInMap.items())) me()->FocusManualTo(boss);
}

namespace {

// The zone sweep's view of the variant.
class HubSweep final : public SweepGame {
 public:
  explicit HubSweep(HubParts& p) : p_(p) {}
  const std::vector<std::shared_ptr<Char>>& chars() const override { return p_.map.vCharInMap.items(); }
  bool quitHeld() const override { return p_.host.qHeld(); }
  int zoneCount() const override { return static_cast<int>(p_.world.zones.size()); }
  int currentZone() const override { return p_.tileMap.zoneID; }
  bool mapLoading() const override { return p_.world.isLoadingMap; }
  void openZoneList() override { p_.service.openUIZone(); }
  void requestChangeZone(int zone) override { p_.service.requestChangeZone(zone, -1); }
  void foundSound() override {}
  void addInfo(const std::string& text) override { p_.map.info1.addInfo(text, 0); }

 private:
  HubParts& p_;
};

}  // namespace

void ModFunc::DoBoss() {
  HubSweep sweep(p_);
  kvo::DoBoss(sweep, isdoBoss, bossCanDo, zoneMacDinh);
}
void ModFunc::AutoPhaLe() { notBuiltYet_("Automatic star crystallizing"); }
void ModFunc::CollectAllThuongDe() { notBuiltYet_("The lucky wheel's chest emptying"); }
void ModFunc::GoBack() { notBuiltYet_("The go-back trip"); }

}  // namespace kvo

// The features the hub schedules and switches that later work builds (the character
// automation); the automatic items are ItemAuto.h's, boss focus and the zone sweep
// HuntAids.h's, the go-back trip ModFuncGoBack.cpp's, the lucky wheel ModFuncWheel.cpp's.
// Until then each says once in the log that it is not built yet.
#include "automation/ModFunc.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "automation/HuntAids.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// The automatic items' view of the variant: the bag, the timed effects and the requests.
class HubItems final : public ItemGame {
 public:
  HubItems(HubParts& p, ModFunc& hub) : p_(p), hub_(hub) {}
  const std::vector<std::shared_ptr<Item>>& bag() const override { return p_.world.myCharz()->arrItemBag; }
  bool hasTimedEffect(int16_t icon) const override { return hub_.isExistItemTime(icon); }
  void useItem(int8_t type, int8_t where, int8_t index, int16_t templateId) override {
    p_.service.useItem(type, where, index, templateId);
  }
  void buyItem(int8_t type, int16_t id, int16_t quantity) override { p_.service.buyItem(type, id, quantity); }
  void addInfo(const std::string& text) override { p_.map.info1.addInfo(text, 0); }
  int64_t now() const override { return mSystem::currentTimeMillis(); }

 private:
  HubParts& p_;
  ModFunc& hub_;
};

}  // namespace

void ModFunc::setUpAutoItems() {
  itemGame_ = std::make_unique<HubItems>(p_, *this);
  autoItems = std::make_unique<AutoItems>(*itemGame_,
                                          ItemAutoLists{listItemAuto, listFilterItems, isFilterItem, isAutoFilterItem, isAutoBuying});
}

// "autoItems": the use list with the effect seconds left, the filter list, the buying.
nlohmann::json ModFunc::autoItemsState() const {
  nlohmann::json use = nlohmann::json::array(), filter = nlohmann::json::array();
  const auto& self = p_.world.myChar;  // the dump makes no own character
  for (const auto& e : listItemAuto) {
    int32_t left = 0;
    if (self)
      for (const auto& t : self->vItemTime)
        if (t.idIcon == e.iconID)
          left = std::max<int32_t>(0, t.seconds - static_cast<int32_t>((now() - t.startMillis) / 1000));
    use.push_back({{"id", e.id}, {"iconID", e.iconID}, {"secondsLeft", left}});
  }
  for (const auto& f : listFilterItems) filter.push_back({{"id", f.id}, {"name", f.name}});
  return {{"use", use},
          {"filter", filter},
          {"buying", {{"on", isAutoBuying}, {"template", autoItems->buyTemplate}, {"sent", autoItems->buySent},
                      {"wanted", autoItems->buyWanted}}}};
}

void ModFunc::UseItemAuto() { autoItems->UseItemAuto(); }
void ModFunc::DoFilter() { autoItems->DoFilter(); }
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

}  // namespace kvo

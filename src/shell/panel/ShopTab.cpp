// The shop the server opened last (-44): every entry of its tabs with its price, bought one
// at a time with the currency it is priced in, and the commands other features add to a
// shop item (bulk buying).
#include <memory>

#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "world/World.h"

namespace kvo {

namespace {

// How the buy request pays (the shop's own buy command).
constexpr int8_t PAY_GOLD = 0, PAY_GEMS = 1, PAY_SPECIAL = 3;
constexpr int16_t ONE = 1;

class ShopTab final : public PanelTab {
 public:
  ShopTab(Main& main, Panel& panel) : main_(main), panel_(panel) {}

  std::string_view id() const override { return "shop"; }
  std::string title() const override { return "Cửa hàng"; }
  std::string emptyText() const override { return "Hãy nói chuyện với người bán hàng"; }

  std::vector<std::string> header() const override {
    const auto& me = main_.world().myChar;
    if (!me || me->shopTabNames.empty()) return {};
    std::string names;
    for (const auto& n : me->shopTabNames) names += (names.empty() ? "" : " · ") + oneLine(n);
    return {names};
  }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& item : entries()) {
      PanelRow row;
      row.text = item->template_ ? item->template_->name : "?";
      row.icon = item->template_ ? item->template_->iconID : -1;
      row.note = priceText(*item);
      row.dim = row.note.empty();
      out.push_back(std::move(row));
    }
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const auto item = entries()[static_cast<size_t>(row)];
    std::vector<std::string> lines;
    if (item->template_) {
      lines.push_back(item->template_->name);
      if (!item->template_->description.empty()) lines.push_back(item->template_->description);
    }
    const std::string price = priceText(*item);
    lines.push_back(price.empty() ? "Không bán" : "Giá: " + price);
    return lines;
  }

  std::vector<PanelCommand> commands(int row) override {
    std::vector<PanelCommand> out;
    if (row < 0) return out;
    const auto item = entries()[static_cast<size_t>(row)];
    if (!item->template_) return out;
    const int16_t id = item->template_->id;
    if (item->isBuySpec) {
      if (item->buySpec > 0) out.push_back({"Mua", [this, id] { main_.service().buyItem(PAY_SPECIAL, id, 0); }});
    } else {
      if (item->buyCoin > 0) out.push_back({"Mua bằng vàng", [this, id] { main_.service().buyItem(PAY_GOLD, id, ONE); }});
      if (item->buyGold > 0) out.push_back({"Mua bằng ngọc", [this, id] { main_.service().buyItem(PAY_GEMS, id, ONE); }});
    }
    panel_.shopCommands().appendFor(item, out);
    return out;
  }

 private:
  // The entries of every tab of the shop, in order; empty entries left out.
  std::vector<std::shared_ptr<Item>> entries() const {
    std::vector<std::shared_ptr<Item>> out;
    const auto& me = main_.world().myChar;
    if (!me) return out;
    for (const auto& tab : me->arrItemShop)
      for (const auto& item : tab)
        if (item) out.push_back(item);
    return out;
  }

  // "30 vàng", "2 ngọc", "20 Vàng" (a special currency by its name); empty when not for sale.
  std::string priceText(const Item& item) const {
    if (item.isBuySpec) return item.buySpec > 0 ? groupedNumber(item.buySpec) + " " + currencyName(item.iconSpec) : "";
    std::string text;
    if (item.buyCoin > 0) text = groupedNumber(item.buyCoin) + " vàng";
    if (item.buyGold > 0) text += (text.empty() ? "" : ", ") + groupedNumber(item.buyGold) + " ngọc";
    return text;
  }

  // The special currency is named by its icon: the first template of that icon.
  std::string currencyName(int16_t icon) const {
    for (const auto& [id, t] : main_.world().itemTemplates.itemTemplates)
      if (t && t->iconID == icon) return t->name;
    return "vật phẩm #" + std::to_string(icon);
  }

  Main& main_;
  Panel& panel_;
};

}  // namespace

std::unique_ptr<PanelTab> makeShopTab(Main& main, Panel& panel) { return std::make_unique<ShopTab>(main, panel); }

}  // namespace kvo

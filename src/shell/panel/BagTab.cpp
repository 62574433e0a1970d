// The bag ("Hành trang"): gold and gems, every item with its picture, name, quantity and
// options, and what is worn. A bag item can be used (where that means something) or thrown
// away, and carries the commands other features add (game/ItemCommands.h).
#include <memory>

#include "game/Actions.h"
#include "protocol/Service.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "world/World.h"

namespace kvo {

namespace {

// Item kinds that "Dùng" means something for: restoratives, and the items used from the bag
// (capsules, charms).
constexpr int TYPE_RESTORATIVE = 6, TYPE_USABLE = 27;
constexpr int8_t USE_DISCARD = 1, FROM_BAG = 1;

// Puts the value in place of the first # in the option's name: "A +#" with 5 becomes "A +5". A
// name without the mark is returned unchanged, and an option without a known template shows its id
// and raw value instead.
std::string optionText(const ItemOption& o, const ItemTemplates& templates, int32_t id) {
  if (!o.optionTemplate || !templates.itemOptionTemplates.count(id))
    return "Thuộc tính lạ #" + std::to_string(id) + ": " + std::to_string(o.param);
  std::string text = o.optionTemplate->name;
  const auto mark = text.find('#');
  if (mark != std::string::npos) text.replace(mark, 1, std::to_string(o.param));
  return text;
}

// Keeps no list of its own: rows, details and commands each rebuild entries(), and a row number is
// an index into that list. A row is therefore valid only as long as the character's items stay the
// same.
class BagTab final : public PanelTab {
 public:
  BagTab(Main& main, Panel& panel) : main_(main), panel_(panel) {}

  std::string_view id() const override { return "bag"; }
  std::string title() const override { return "Hành trang"; }
  std::string emptyText() const override { return "Hành trang trống"; }

  std::vector<std::string> header() const override {
    const auto& me = main_.world().myChar;
    if (!me) return {};
    return {"Vàng: " + groupedNumber(me->xu) + "    Ngọc: " + groupedNumber(me->luong)};
  }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& e : entries()) {
      const Item& item = *e.item;
      PanelRow row;
      row.text = item.template_ ? item.template_->name : "?";
      row.icon = item.template_ ? item.template_->iconID : -1;
      // Being worn takes precedence over the quantity, and a single item gets no note.
      row.note = e.worn ? "Đang mặc" : item.quantity > 1 ? "x" + std::to_string(item.quantity) : "";
      out.push_back(std::move(row));
    }
    return out;
  }

  std::vector<std::string> details(int row) const override {
    // The row must be an index into the current entries(); unlike commands, this method takes no
    // negative row for "nothing selected".
    const auto e = entries()[static_cast<size_t>(row)];
    const Item& item = *e.item;
    std::vector<std::string> lines;
    if (item.template_) {
      lines.push_back(item.template_->name + (item.quantity > 1 ? " (" + std::to_string(item.quantity) + ")" : ""));
      if (!item.template_->description.empty()) lines.push_back(item.template_->description);
    }
    const ItemTemplates& templates = main_.world().itemTemplates;
    for (const auto& o : item.itemOption) lines.push_back(optionText(o, templates, o.optionTemplate ? o.optionTemplate->id : -1));
    if (e.worn) lines.push_back("Đang mặc trên người");
    return lines;
  }

  std::vector<PanelCommand> commands(int row) override {
    std::vector<PanelCommand> out;
    if (row < 0) return out;
    const auto e = entries()[static_cast<size_t>(row)];
    // Worn items get no commands at all, not even those added by other features.
    if (e.worn) return out;
    // The shared pointer is copied into the callbacks, so the item outlives this call even if the
    // bag is refreshed before a button is pressed.
    const auto item = e.item;
    if (item->type() == TYPE_RESTORATIVE || item->type() == TYPE_USABLE)
      out.push_back({"Dùng", [this, item] { main_.actions().useItem(*item); }});
    out.push_back({"Vứt bỏ", [this, item] { askDiscard(item); }});
    // Comes last, so the added commands follow the tab's own.
    panel_.itemCommands().appendFor(item, out);
    return out;
  }

 private:
  struct Entry {
    std::shared_ptr<Item> item;
    bool worn = false;
  };
  // The bag's items in slot order, then what is worn.
  std::vector<Entry> entries() const {
    std::vector<Entry> out;
    const auto& me = main_.world().myChar;
    if (!me) return out;
    for (const auto& item : me->arrItemBag)
      if (item) out.push_back({item, false});
    for (const auto& item : me->arrItemBody)
      if (item) out.push_back({item, true});
    return out;
  }

  void askDiscard(const std::shared_ptr<Item>& item) {
    GameCanvas& c = main_.gameCanvas();
    auto yes = std::make_shared<Command>(main_, "Vứt bỏ", &c, GameCanvas::CLOSE_DIALOG);
    // The index is copied when the question is asked, so the answer names that slot whatever row
    // is selected by then.
    yes->callback = [this, index = item->indexUI] {
      main_.service().useItem(USE_DISCARD, FROM_BAG, static_cast<int8_t>(index), -1);
    };
    const std::string name = item->template_ ? item->template_->name : "vật phẩm này";
    c.startYesNoDlg("Bạn có chắc muốn vứt bỏ " + name + "?", yes,
                    std::make_shared<Command>(main_, "Không", &c, GameCanvas::CLOSE_DIALOG));
  }

  Main& main_;
  Panel& panel_;
};

}  // namespace

std::unique_ptr<PanelTab> makeBagTab(Main& main, Panel& panel) { return std::make_unique<BagTab>(main, panel); }

// Inserts a dot before each group of three digits, working from the right so that the positions
// still to come stay valid: 1234567 becomes 1234.567, then 1.234.567. The sign is taken off first
// and put back last, so -123456 gives -123.456 and no dot follows the minus.
std::string groupedNumber(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ".");
  return value < 0 ? "-" + digits : digits;
}

// Each line break becomes one space, so a caption written for several lines fits a single-line
// button and keeps its length.
std::string oneLine(std::string text) {
  for (auto& ch : text)
    if (ch == '\n') ch = ' ';
  return text;
}

}  // namespace kvo

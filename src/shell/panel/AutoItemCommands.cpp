// The automation's commands on the panel's items: a bag item can be added to or removed from
// the automatic-use list and the filter list or crystallized automatically, a special-currency
// shop item bought many times.
// Each runs as the hub's menu action with the item as its payload.
#include "automation/ModFunc.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"

namespace kvo {

namespace {

void append(ModFunc& hub, const std::shared_ptr<Item>& item, const std::vector<std::pair<std::string, int>>& rows,
            std::vector<PanelCommand>& out) {
  for (const auto& [caption, action] : rows)
    out.push_back({oneLine(caption), [&hub, item, action = action] { hub.perform(action, item); }});
}

}  // namespace

void addAutoItemCommands(Panel& panel, ModFunc& hub) {
  panel.itemCommands().add([&hub](const std::shared_ptr<Item>& item, std::vector<PanelCommand>& out) {
    append(hub, item, hub.autoItems->bagMenu(*item), out);
    hub.phaLeItemCommands(*item, out);
  });
  panel.shopCommands().add([&hub](const std::shared_ptr<Item>& item, std::vector<PanelCommand>& out) {
    append(hub, item, AutoItems::shopMenu(*item), out);
  });
}

}  // namespace kvo

#pragma once
// Commands other features add to an item of a panel list (the automation's automatic-use and
// filter lists for a bag item, bulk buying for a shop item): each source looks at the
// selected item and appends its commands after the tab's own. The side panel's bag and shop
// tabs ask every source of theirs, in the order they were added.
#include <functional>
#include <memory>
#include <vector>

#include "game/PanelTab.h"

namespace kvo {

class Item;

class ItemCommands {
 public:
  // The item is shared so that a command may keep it until it runs.
  using Source = std::function<void(const std::shared_ptr<Item>& item, std::vector<PanelCommand>& out)>;

  void add(Source source) { sources_.push_back(std::move(source)); }
  void appendFor(const std::shared_ptr<Item>& item, std::vector<PanelCommand>& out) const {
    for (const auto& source : sources_) source(item, out);
  }

 private:
  std::vector<Source> sources_;
};

}  // namespace kvo

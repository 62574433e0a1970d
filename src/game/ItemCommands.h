#pragma once
// Commands other features add to the bag's items (the automation's automatic-use and filter
// lists): each source looks at the selected item and appends its commands after the bag's
// own. The side panel's bag tab asks every source, in the order they were added.
#include <functional>
#include <vector>

#include "game/PanelTab.h"

namespace kvo {

class Item;

class ItemCommands {
 public:
  using Source = std::function<void(const Item& item, std::vector<PanelCommand>& out)>;

  void add(Source source) { sources_.push_back(std::move(source)); }
  void appendFor(const Item& item, std::vector<PanelCommand>& out) const {
    for (const auto& source : sources_) source(item, out);
  }

 private:
  std::vector<Source> sources_;
};

}  // namespace kvo

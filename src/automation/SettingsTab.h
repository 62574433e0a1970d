#pragma once
// The hub's settings as a tab of the side panel: one page of switches at a time, each row
// "[x]" or "[  ]" before its caption; its command flips the switch (ModFunc::selectSetting),
// two more turn the page.
#include <memory>

#include "game/PanelTab.h"

namespace kvo {

class ModFunc;

class SettingsTab final : public PanelTab {
 public:
  explicit SettingsTab(ModFunc& hub) : hub_(hub) {}

  std::string_view id() const override { return "mod"; }
  std::string title() const override;
  std::vector<std::string> header() const override;
  std::vector<PanelRow> rows() const override;
  std::vector<std::string> details(int row) const override;
  std::vector<PanelCommand> commands(int row) override;

  int page() const { return page_; }
  void turnPage(int delta);

 private:
  ModFunc& hub_;
  int page_ = 1;  // 1 to ModFunc::SETTINGS_PAGES
};

}  // namespace kvo

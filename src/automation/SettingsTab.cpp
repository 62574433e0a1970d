/*
 * Turns the hub's current page of switches into the panel's rows, details and commands. Each call
 * asks the hub for the rows again, so the texts follow the switches' present values; the tab's own
 * state is just page_.
 */
#include "automation/SettingsTab.h"

#include <string>

#include "automation/ModFunc.h"

namespace kvo {

std::string SettingsTab::title() const { return ModFunc::strModFunc; }

std::vector<std::string> SettingsTab::header() const {
  return {"Trang " + std::to_string(page_) + "/" + std::to_string(ModFunc::SETTINGS_PAGES)};
}

std::vector<PanelRow> SettingsTab::rows() const {
  std::vector<PanelRow> out;
  for (const auto& row : hub_.settingRows(page_)) out.push_back({(row.value ? "[x]   " : "[  ]   ") + row.caption, {}, -1, false});
  return out;
}

std::vector<std::string> SettingsTab::details(int row) const {
  const auto rows = hub_.settingRows(page_);
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {};
  const auto& r = rows[static_cast<size_t>(row)];
  return {r.caption, r.value ? "Đang bật" : "Đang tắt"};
}

std::vector<PanelCommand> SettingsTab::commands(int row) {
  std::vector<PanelCommand> out;
  const auto rows = hub_.settingRows(page_);
  // The page is captured by value, so the command flips the switch it was built for even after the
  // tab has turned.
  if (row >= 0 && static_cast<size_t>(row) < rows.size())
    out.push_back({rows[static_cast<size_t>(row)].value ? "Tắt" : "Bật", [this, page = page_, row] { hub_.selectSetting(page, row); }});
  out.push_back({"Trang sau", [this] { turnPage(1); }});
  out.push_back({"Trang trước", [this] { turnPage(-1); }});
  return out;
}

void SettingsTab::turnPage(int delta) {
  const int pages = ModFunc::SETTINGS_PAGES;
  // Wraps at both ends: with 5 pages, 5 plus 1 gives 5 % 5 + 1 = 1, and 1 minus 1 gives -1, lifted
  // to 4, so page 5.
  page_ = ((page_ - 1 + delta) % pages + pages) % pages + 1;
}

}  // namespace kvo

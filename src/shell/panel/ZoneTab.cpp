// The zones of the current map: how many play in each, the own one marked; choosing another
// asks the server to go there.
#include "game/Actions.h"
#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Tabs.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

// Row numbers are positions in the world's zone list: rows() emits one row per entry in list
// order, and the other methods use the same positions. The tab keeps no copy, so every call shows
// the list as it is then.
class ZoneTab final : public PanelTab {
 public:
  explicit ZoneTab(Main& main) : main_(main) {}

  std::string_view id() const override { return "zones"; }
  std::string title() const override { return "Khu vực"; }
  // Requests the list when the tab opens; emptyText() stands in while the list is still empty.
  void opened() override { main_.service().openUIZone(); }
  std::string emptyText() const override { return "Đang tải danh sách khu..."; }
  std::vector<std::string> header() const override { return {main_.tileMap().mapName}; }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& z : zones()) {
      PanelRow row;
      row.text = "Khu " + std::to_string(z.zone) + (isOwn(z) ? " (bạn ở đây)" : "");
      row.note = std::to_string(z.players) + "/" + std::to_string(z.capacity);
      // The own zone is never dimmed, even when full: at 15/15 it stays bright while another zone
      // at 15/15 is dimmed.
      row.dim = full(z) && !isOwn(z);
      out.push_back(std::move(row));
    }
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const auto& z = zones()[static_cast<size_t>(row)];
    std::vector<std::string> lines{"Khu " + std::to_string(z.zone) + ": " + std::to_string(z.players) + " người chơi"};
    if (isOwn(z)) lines.push_back("Bạn đang ở khu này.");
    else if (full(z)) lines.push_back("Khu này đã đầy.");
    else lines.push_back("Còn " + std::to_string(z.capacity - z.players) + " chỗ.");
    return lines;
  }

  std::vector<PanelCommand> commands(int row) override {
    std::vector<PanelCommand> out;
    if (row >= 0) {
      const auto z = zones()[static_cast<size_t>(row)];
      // The zone number is captured by value, so the command still means the same zone if the list
      // changes before it is chosen.
      if (!isOwn(z) && !full(z)) out.push_back({"Vào khu", [this, zone = z.zone] { main_.actions().changeZone(zone); }});
    }
    // Offered even without a selected row (row below 0), so an empty list can be requested again.
    out.push_back({"Làm mới", [this] { main_.service().openUIZone(); }});
    return out;
  }

  // Falls back to the first row when the own zone is not in the list.
  int preferredRow() const override {
    const auto& list = zones();
    for (size_t i = 0; i < list.size(); ++i)
      if (isOwn(list[i])) return static_cast<int>(i);
    return 0;
  }

 private:
  const std::vector<messages::ZoneEntry>& zones() const { return main_.world().zones; }
  bool isOwn(const messages::ZoneEntry& z) const { return z.zone == main_.tileMap().zoneID; }
  // Counts above the capacity are full too, so the free places in details() are at least 1: 12 of
  // 15 leaves 3.
  static bool full(const messages::ZoneEntry& z) { return z.players >= z.capacity; }

  Main& main_;
};

}  // namespace

std::unique_ptr<PanelTab> makeZoneTab(Main& main) { return std::make_unique<ZoneTab>(main); }

}  // namespace kvo

// The main quest: its steps (done, the current one with its count, the ones to come), what
// the selected step asks, and a way to the hint when it stands on this map.
#include "game/Actions.h"
#include "protocol/Service.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

class QuestTab final : public PanelTab {
 public:
  explicit QuestTab(Main& main) : main_(main) {}

  std::string_view id() const override { return "quest"; }
  std::string title() const override { return "Nhiệm vụ"; }
  std::string emptyText() const override { return "Chưa có nhiệm vụ"; }

  std::vector<std::string> header() const override {
    const Task* t = task();
    if (!t) return {};
    return {t->name + (done(*t) ? " (đã hoàn thành)" : "")};
  }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    const Task* t = task();
    if (!t) return out;
    for (size_t i = 0; i < t->subNames.size(); ++i) {
      PanelRow row;
      row.text = std::to_string(i + 1) + ". " + t->subNames[i].name;
      const auto step = static_cast<int32_t>(i);
      if (step < t->index) {
        row.note = "Xong";
      } else if (step == t->index) {
        const int16_t needed = i < t->counts.size() ? t->counts[i] : 0;
        row.note = needed > 0 ? std::to_string(t->count) + "/" + std::to_string(needed) : "Đang làm";
      } else {
        row.dim = true;
      }
      out.push_back(std::move(row));
    }
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const Task* t = task();
    const auto& step = t->subNames[static_cast<size_t>(row)];
    std::vector<std::string> lines{step.name};
    if (!step.contentInfo.empty()) lines.push_back(step.contentInfo);
    const auto& names = main_.tileMap().mapNames;
    if (step.mapId >= 0 && static_cast<size_t>(step.mapId) < names.size()) lines.push_back("Nơi: " + names[static_cast<size_t>(step.mapId)]);
    if (row == 0) lines.push_back(t->details);
    return lines;
  }

  std::vector<PanelCommand> commands(int row) override {
    const Task* t = task();
    if (!t || row != t->index || !hintHere(*t)) return {};
    return {{"Chỉ đường", [this] { walkToHint(); }}};
  }

  int preferredRow() const override {
    const Task* t = task();
    if (!t || t->subNames.empty()) return 0;
    return std::min<int>(t->index, static_cast<int>(t->subNames.size()) - 1);
  }

 private:
  const Task* task() const {
    const auto& me = main_.world().myChar;
    return me && me->hasTask ? &me->taskMaint : nullptr;
  }
  static bool done(const Task& t) { return t.index >= static_cast<int32_t>(t.subNames.size()); }
  // The server gives the hint where the current step happens on the map the player is on.
  bool hintHere(const Task& t) const {
    const World& w = main_.world();
    return !done(t) && (w.x_hint != 0 || w.y_hint != 0) && t.subNames[static_cast<size_t>(t.index)].mapId == main_.tileMap().mapID;
  }

  // Walks to the hint; a talk step opens the NPC's menu on arrival.
  void walkToHint() {
    const Task* t = task();
    if (!t || done(*t)) return;
    const int8_t npc = t->subNames[static_cast<size_t>(t->index)].npcId;
    const World& w = main_.world();
    main_.panel().hide();
    main_.actions().walkTo(w.x_hint, w.y_hint, [this, npc] {
      if (npc >= 0) main_.service().openMenu(npc);
    });
  }

  Main& main_;
};

}  // namespace

std::unique_ptr<PanelTab> makeQuestTab(Main& main) { return std::make_unique<QuestTab>(main); }

}  // namespace kvo

// The skills of the own character: level, the mana and cool-down of each, what it does, and
// the shortcut menus that put one on a key slot or an on-screen slot.
#include "game/Fighting.h"
#include "shell/Main.h"
#include "shell/panel/Panel.h"
#include "shell/panel/Tabs.h"
#include "world/World.h"

namespace kvo {

namespace {

class SkillTab final : public PanelTab {
 public:
  explicit SkillTab(Main& main) : main_(main) {}

  std::string_view id() const override { return "skills"; }
  std::string title() const override { return "Kỹ năng"; }
  std::string emptyText() const override { return "Chưa học kỹ năng nào"; }

  std::vector<PanelRow> rows() const override {
    std::vector<PanelRow> out;
    for (const auto& s : skills()) {
      PanelRow row;
      row.text = s->template_ ? s->template_->name : s->moreInfo;
      row.icon = s->template_ ? s->template_->iconId : -1;
      row.note = s->template_ ? "Cấp " + std::to_string(s->point) + "/" + std::to_string(s->template_->maxPoint) : "";
      row.dim = !s->template_;
      out.push_back(std::move(row));
    }
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const Skill& s = *skills()[static_cast<size_t>(row)];
    if (!s.template_) return {s.moreInfo};
    const SkillTemplate& t = *s.template_;
    std::string damage = t.damInfo;
    if (const auto mark = damage.find('#'); mark != std::string::npos) damage.replace(mark, 1, std::to_string(s.damage) + "%");
    const std::string mana = t.manaUseType == 1 ? std::to_string(s.manaUse) + "% KI" : std::to_string(s.manaUse) + " KI";
    return {t.name + " (cấp " + std::to_string(s.point) + ")", damage,
            "Tốn " + mana + ", hồi chiêu " + std::to_string(s.coolDown / 1000) + "," + std::to_string(s.coolDown % 1000 / 100) + " giây",
            t.description};
  }

  // The slot menus stand on the game screen, which has the keys once the panel makes way.
  std::vector<PanelCommand> commands(int row) override {
    if (row < 0) return {};
    const auto skill = skills()[static_cast<size_t>(row)];
    if (!skill->template_) return {};
    return {{"Gán phím", [this, skill] { slotMenu(&Fighting::doSetKeySkill, *skill); }},
            {"Gán nút", [this, skill] { slotMenu(&Fighting::doSetOnScreenSkill, *skill); }}};
  }

 private:
  const std::vector<std::shared_ptr<Skill>>& skills() const {
    static const std::vector<std::shared_ptr<Skill>> none;
    const auto& me = main_.world().myChar;
    return me ? me->vSkill.items() : none;
  }

  void slotMenu(void (Fighting::*open)(const SkillTemplate&), const Skill& skill) {
    main_.panel().hide();
    (main_.fighting().*open)(*skill.template_);
  }

  Main& main_;
};

}  // namespace

std::unique_ptr<PanelTab> makeSkillTab(Main& main) { return std::make_unique<SkillTab>(main); }

}  // namespace kvo

#include "world/SkillSlots.h"

namespace kvo {

std::shared_ptr<Skill> skillOfTemplate(const MyVector<std::shared_ptr<Skill>>& fight, int templateId) {
  for (const auto& s : fight)
    if (s && s->template_ && s->template_->id == templateId) return s;
  return nullptr;
}

void assignSlots(SkillSlots::Slots& slots, const std::vector<int8_t>& ids, const MyVector<std::shared_ptr<Skill>>& fight) {
  slots.fill(nullptr);
  for (size_t i = 0; i < ids.size() && i < slots.size(); ++i) slots[i] = skillOfTemplate(fight, ids[i]);
}

void defaultSlots(SkillSlots::Slots& slots, const MyVector<std::shared_ptr<Skill>>& fight) {
  for (size_t i = 0; i < slots.size() && static_cast<int>(i) < fight.size(); ++i) slots[i] = fight.elementAt(static_cast<int>(i));
}

std::vector<int8_t> slotBytes(const SkillSlots::Slots& slots) {
  std::vector<int8_t> out;
  for (const auto& s : slots) out.push_back(s && s->template_ ? s->template_->id : int8_t{-1});
  return out;
}

bool putOnSlot(SkillSlots::Slots& slots, const std::shared_ptr<Skill>& skill, int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || !skill) return false;
  for (auto& s : slots)
    if (s == skill) s = nullptr;
  slots[static_cast<size_t>(slot)] = skill;
  return true;
}

}  // namespace kvo

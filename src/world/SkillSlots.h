#pragma once
// The skill shortcut slots of the game screen: the skills on the keyboard's keys and on the
// touch buttons. The server keeps the assignment; the client fills the slots from what it is
// sent and sends back every change (as an 11-byte array of template ids, -1 for an empty
// slot).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/MyVector.h"
#include "world/Skill.h"

namespace kvo {

struct SkillSlots {
  static constexpr size_t SLOTS = 11;
  // Entries of the slot menu (one fewer than the slots).
  static constexpr size_t MENU_ENTRIES = 10;
  using Slots = std::array<std::shared_ptr<Skill>, SLOTS>;

  Slots keySkill{}, onScreenSkill{};
  // The skill last selected through doSelectSkill, and the selection index (-1 after every
  // selection).
  std::shared_ptr<Skill> lastSkill;
  int32_t selectedIndexSkill = -1;
};

// The skill of `fight` whose template id is `templateId`, or null.
std::shared_ptr<Skill> skillOfTemplate(const MyVector<std::shared_ptr<Skill>>& fight, int templateId);
// A new assignment: every slot empty, then slot i takes the skill of `fight` with template
// ids[i] (empty when none matches); ids beyond the slots are ignored.
void assignSlots(SkillSlots::Slots& slots, const std::vector<int8_t>& ids, const MyVector<std::shared_ptr<Skill>>& fight);
// The defaults: slot i takes the i-th skill of `fight` for every i below both the slots and
// the list's size; the other slots keep what they hold.
void defaultSlots(SkillSlots::Slots& slots, const MyVector<std::shared_ptr<Skill>>& fight);
// What is sent back: byte i the template id of slot i, -1 for an empty one.
std::vector<int8_t> slotBytes(const SkillSlots::Slots& slots);
// A choice of the slot menu: the skill leaves every slot it is on and takes `slot`. False for
// a slot outside the array (nothing changes).
bool putOnSlot(SkillSlots::Slots& slots, const std::shared_ptr<Skill>& skill, int slot);

}  // namespace kvo

// The skill shortcuts as the server keeps them: -113 (ten bytes for the key slots, the
// on-screen slots and the current skill at once) and -30/61 (one of the three by name). An
// empty assignment makes the client fill its defaults and send them back.
#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/Fight.h"
#include "world/SkillSlots.h"

namespace kvo::handlers {

namespace {

void applySlots(HandlerContext& c, SkillSlots::Slots& slots, const std::vector<int8_t>& ids, const char* received,
                const char* defaults) {
  mSystem::debug(received);
  const auto& fight = me(c)->vSkillFight;
  if (ids.empty()) {
    mSystem::debug(defaults);
    defaultSlots(slots, fight);
    service(c).changeOnKeyScr(slotBytes(slots));
    return;
  }
  assignSlots(slots, ids, fight);
}

}  // namespace

void onKSkill(HandlerContext& c, const std::vector<int8_t>& ids) {
  applySlots(c, mapState(c).skillSlots.keySkill, ids, "GET KEYSKILL!", "LOAD DEFAULT KEY SKILL");
}

void onOSkill(HandlerContext& c, const std::vector<int8_t>& ids) {
  applySlots(c, mapState(c).skillSlots.onScreenSkill, ids, "GET onScreenSkill!", "LOAD DEFAULT ONmScreen SKILL");
}

void onCSkill(HandlerContext& c, const std::vector<int8_t>& ids) {
  mSystem::debug("GET CURRENTSKILL!");
  auto mine = me(c);
  const auto& fight = mine->vSkillFight;
  if (!ids.empty()) {
    if (auto skill = skillOfTemplate(fight, ids.front())) mine->myskill = skill;
  } else if (fight.size() > 0) {
    mine->myskill = fight.elementAt(0);
  }
  if (mine->myskill && mine->myskill->template_) service(c).selectSkill(mine->myskill->template_->id);
}

// -113: the same ten bytes for the key slots, the on-screen slots and the current skill.
void skillKeys(HandlerContext& c, Message& msg) {
  messages::SkillKeys keys;
  keys.read(in(msg), messages::SkillKeys::FROM_SERVER);
  onKSkill(c, keys.keys);
  onOSkill(c, keys.keys);
  onCSkill(c, keys.keys);
}

// -30/61: one assignment by name; a name the client does not know is logged and skipped.
void skillKeysByName(HandlerContext& c, Message& msg) {
  messages::NamedSkillKeys named;
  named.read(in(msg));
  if (named.name == "KSkill") onKSkill(c, named.keys);
  else if (named.name == "OSkill") onOSkill(c, named.keys);
  else if (named.name == "CSkill") onCSkill(c, named.keys);
  else mSystem::debug("skill keys of an unknown kind \"" + named.name.substr(0, 40) + "\" skipped");
}

}  // namespace kvo::handlers

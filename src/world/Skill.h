#pragma once
// One skill of the own character or a companion. A locked companion slot has no template
// and carries its description in `moreInfo`.
#include <cstdint>
#include <memory>
#include <string>

#include "world/SkillTemplate.h"

namespace kvo {

struct Skill {
  std::shared_ptr<const SkillTemplate> template_;
  int16_t skillId = 0;
  int32_t point = 0;
  int64_t powRequire = 0;
  int32_t coolDown = 0;
  int64_t lastTimeUseThisSkill = 0;
  int32_t dx = 0, dy = 0;
  int32_t maxFight = 0;
  int32_t manaUse = 0;
  int16_t damage = 0;
  bool paintCanNotUseSkill = false;
  std::string moreInfo;
};

// The skill was used less than its cool-down ago (now and the use in game milliseconds).
inline bool isCoolingDown(const Skill& skill, int64_t now) {
  return skill.lastTimeUseThisSkill > 0 && now - skill.lastTimeUseThisSkill < skill.coolDown;
}

}  // namespace kvo

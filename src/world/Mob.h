#pragma once
// A monster of the current map. Its position in GameScr::vMob is its index in monster
// messages; `mobId` is a separate id.
#include <cstdint>
#include <memory>
#include <vector>

#include "world/MobTemplate.h"

namespace kvo {

class Char;

class Mob {
 public:
  virtual ~Mob() = default;  // boss kinds derive from it (world/BossMob.h)
  // Monster states.
  static constexpr int8_t MA_INHELL = 0, MA_DEADFLY = 1, MA_STANDWAIT = 2, MA_ATTACK = 3,
                          MA_STANDFLY = 4, MA_WALK = 5, MA_FALL = 6, MA_INJURE = 7;
  // Movement kinds of a template.
  static constexpr int8_t TYPE_DUNG = 0, TYPE_DI = 1, TYPE_NHAY = 2, TYPE_LET = 3,
                          TYPE_BAY = 4, TYPE_BAY_DAU = 5;

  int32_t mobId = 0;
  int32_t templateId = 0;
  int32_t x = 0, y = 0;
  int32_t xFirst = 0, yFirst = 0;
  int16_t pointx = 0, pointy = 0;
  int32_t dir = 1;
  int32_t status = MA_STANDWAIT;
  int64_t hp = 0, maxHp = 0;
  int8_t level = 0, levelBoss = 0;
  bool isBoss = false, isMobMe = false;
  bool isDie = false;
  int32_t countDie = 0;
  int64_t lastDie = 0;
  bool isDisable = false, isDontMove = false, isFire = false, isIce = false, isWind = false;
  int32_t sys = 0;
  std::weak_ptr<Char> cFocus, injureBy;
  int32_t w = 24, h = 24;

  // Fight state sent with attacks and hits.
  int64_t dame = 0;           // damage of its current attack
  int64_t damHP = 0;          // last damage taken
  bool isBusyAttackSomeOne = false;
  bool holdEffect = false;    // held by a skill (-112, -124)
  bool blindEffect = false, sleepEffect = false;  // -124
  int32_t superEffect = -1;   // boss aura picked when levelBoss > 0
  int32_t ownerCharId = -1;   // for a summoned monster: its character

  // Template from the variant's table, or null when not loaded.
  const MobTemplate* getTemplate(const std::vector<MobTemplate>& arrMobTemplate) const {
    if (templateId < 0 || templateId >= static_cast<int32_t>(arrMobTemplate.size())) return nullptr;
    return &arrMobTemplate[static_cast<size_t>(templateId)];
  }
  // The game screen's step. Monsters go where the server's messages put them; their frames
  // are the drawing's.
  virtual void update() {}
  // Dead or dying: -12, 74 and attacks are not for it.
  bool isDeadState() const { return status == MA_INHELL || status == MA_DEADFLY; }
};

}  // namespace kvo

#pragma once
// Mob picking's settings and its turn: potions, picking up ground items from a snapshot one
// every 500 ms, and, with a massacre on, the target (a listed monster kind, or a player the
// character may attack), the way to it and the best usable skill. One turn a frame, unless a
// pause of the last turn still runs.
#include <cstdint>
#include <memory>
#include <vector>

#include "automation/HuntGame.h"

namespace kvo {

struct HuntSettings {
  bool tanSat = false, tsPlayer = false;  // massacre of monsters, of players
  bool neSieuQuai = false;                // avoid super monsters
  bool vuotDiaHinh = true;                // terrain crossing while walking
  bool telePem = true;                    // jump straight to the target
  std::vector<int32_t> IdMobsTanSat, TypeMobsTanSat;  // empty: every monster
  std::vector<int8_t> IdSkillsTanSat{0, 2, 17, 4, 13};
  bool IsAutoPickItems = true, IsPickItemsAll = true, IsPickItemsDis = false;
  bool IsLimitTimesPickItem = true;
  int32_t TimesAutoPickItemMax = 20;
  std::vector<int16_t> IdItemPicks;
  std::vector<int16_t> IdItemBlocks{225, 353, 354, 355, 356, 357, 358, 359, 360, 362};
  std::vector<int8_t> TypeItemPicks, TypeItemBlock;
  int32_t HpBuff = 0, MpBuff = 0;  // potion thresholds, percent of the full values
};

enum class TpyePickItem { CanNotPickItem = 0, PickItemNormal = 1, PickItemTDLT = 2, PickItemTanSat = 3 };

class PickMobController {
 public:
  // The timed effect whose icon widens pick-up, targeting and jumps.
  static constexpr int16_t ICON_TDLT = 4387;
  static constexpr int PICK_REACH_X = 99, PICK_REACH_Y = 100;
  static constexpr int64_t SUPER_MONSTER_HP = 3000;
  static constexpr int32_t STATUS_DEAD = 14;

  PickMobController(HuntSettings& settings, HuntGame& game) : s_(settings), game_(game) {}

  void Update();
  void Wait(int ms);
  bool IsWaiting();

  TpyePickItem GetTypePickItem(const ItemMap& item) const;
  bool FilterItemPick(const ItemMap& item) const;
  bool FilterMobTanSat(const Mob& m) const;
  bool IsMobTanSat(const Mob& m) const;
  bool IsMobNext(Mob& m) const;
  std::shared_ptr<Mob> GetMobTanSat() const;
  std::shared_ptr<Mob> GetMobNext() const;
  bool IsCharTanSat(const Char& c) const { return game_.canAttack(c); }
  std::shared_ptr<Char> GetCharTanSat() const;
  std::shared_ptr<Skill> GetSkillAttack() const;
  static bool IsValidAttackSkill(const Skill& s);
  bool IsSkillBetter(Skill* a, Skill* b) const;
  // Clears the skill's cannot-use mark once its cool-down has passed.
  bool CanUseSkill(Skill& s) const;
  int64_t GetManaUseSkill(const Skill& s) const;
  // The larger of 48 and the skill's range less 15.
  static int reachOf(const Skill& s);
  void Move(int x, int y);
  int GetYsd(int x) const;
  std::pair<int, int> GetPointYsdMax(int xFrom, int xTo) const;

  bool IsPickingItems = false;
  std::vector<std::shared_ptr<ItemMap>> ItemPicks;
  size_t IndexItemPick = 0;

 private:
  bool tele() const { return game_.hasTimedEffect(ICON_TDLT); }
  bool pickTurn();  // true when the turn ended in it
  void massacreMonsters();
  void massacrePlayers();
  void attack(const std::shared_ptr<Mob>& m);
  void approach(int x, int y);
  void keepBetter(const std::vector<std::shared_ptr<Skill>>& slots, std::shared_ptr<Skill>& kept) const;
  bool far(int x, int y);

  HuntSettings& s_;
  HuntGame& game_;
  bool IsWait = false;
  int64_t TimeStartWait = 0, TimeWait = 0;
};

}  // namespace kvo

/*
 * Binds the interface that mob picking works against to the objects of one running game. The class
 * holds only references and no state of its own, so it can be made once and asked at any time.
 * Questions are const and read the current state, while requests go on to the object that carries
 * them out.
 */
#pragma once
// The game as mob picking sees it (HuntGame), over one variant: its own character and map
// lists, the skill slots, the fight's actions and the hub's jumps and attacks.
#include <cstdint>
#include <memory>
#include <vector>

#include "automation/HuntGame.h"

namespace kvo {

// Forward declarations are enough because the class keeps references only; the full types are
// needed just in the source file.
class World;
class MapState;
class TileMap;
class Actions;
class Fighting;
class ModFunc;
class HubHost;

class HuntPlay final : public HuntGame {
 public:
  // Takes no ownership: all seven objects must outlive this one, since the references cannot be
  // set again later.
  HuntPlay(World& world, MapState& map, TileMap& tileMap, Actions& actions, Fighting& fighting, ModFunc& hub, HubHost& host)
      : world_(world), map_(map), tileMap_(tileMap), actions_(actions), fighting_(fighting), hub_(hub), host_(host) {}

  Char& me() override;
  const std::vector<std::shared_ptr<ItemMap>>& items() const override;
  const std::vector<std::shared_ptr<Mob>>& mobs() const override;
  const std::vector<std::shared_ptr<Char>>& chars() const override;
  const MobTemplate* mobTemplate(const Mob& m) const override;
  int64_t now() const override;
  // Derived from now(), so both follow the same clock and cannot drift apart.
  int gameTick() const override;
  bool hasTimedEffect(int16_t icon) const override;
  int32_t hpPotion() const override;
  bool canAttack(const Char& other) const override;
  std::vector<std::shared_ptr<Skill>> firstSlots() const override;
  std::vector<std::shared_ptr<Skill>> otherSlots() const override;
  std::shared_ptr<Skill> skillOf(int8_t templateId) const override;
  // Constant here, so mob picking is never held back by an open skill panel.
  bool skillInfoShown() const override { return false; }
  void useHp() override;
  void pickItem(int32_t itemMapID) override;
  void charMove() override;
  void moveTo(int x, int y) override;
  void movePoint(int x, int y) override;
  void attackMob(const std::shared_ptr<Mob>& m) override;
  // The two overloads differ only in the pointer's type, so a bare nullptr would be ambiguous.
  void doubleTap(const std::shared_ptr<Mob>& m) override;
  void doubleTap(const std::shared_ptr<Char>& c) override;
  void selectSkill(const std::shared_ptr<Skill>& s) override;
  void focus(const std::shared_ptr<Mob>& m) override;
  bool isSurface(int px, int py) const override;
  int mapHeight() const override;

 private:
  World& world_;
  MapState& map_;
  TileMap& tileMap_;
  Actions& actions_;
  Fighting& fighting_;
  ModFunc& hub_;
  HubHost& host_;
};

}  // namespace kvo

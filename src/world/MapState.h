#pragma once
// GameScr's lists: the objects of the current map (characters, monsters, NPCs, ground
// items) with their finders, the information lines, the effects and sounds waiting for the
// drawing, and the game screen's class-level state that the server's messages set (data
// versions, auto-play switches, timed notices, radar cards ...). The screen itself (camera,
// key pass, skill bar, painting) is GameScr in shell/game.
//
// A monster's position in vMob is its index in monster messages. resetAllvector() empties
// everything of the old map.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "world/Capcha.h"
#include "world/Char.h"
#include "world/InfoMe.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/MyVector.h"
#include "world/Npc.h"
#include "world/SkillSlots.h"
#include "world/SkillTemplate.h"
#include "world/formats/GameDataTables.h"
#include "world/WorldEvent.h"

namespace kvo {

class World;
class TileMap;

// A character class with its skill templates (GameScr.nClasss).
struct NClass {
  int32_t classId = 0;
  std::string name;
  std::vector<std::shared_ptr<const SkillTemplate>> skillTemplates;
};

// A timed notice of the game screen (command 65).
struct TextTime {
  int8_t id = 0;
  std::string text;
  int32_t seconds = 0;
  int64_t startMillis = 0;
};

class MapState {
 public:
  MapState(World& world, const TileMap& tileMap) : world_(world), tileMap_(tileMap) {}
  MapState(const MapState&) = delete;
  MapState& operator=(const MapState&) = delete;

  // Lists of the current map.
  MyVector<std::shared_ptr<Char>> vCharInMap;
  MyVector<std::shared_ptr<Mob>> vMob;
  MyVector<std::shared_ptr<Npc>> vNpc;
  MyVector<std::shared_ptr<ItemMap>> vItemMap;
  MyVector<std::shared_ptr<Mob>> vMobAttack;
  MyVector<std::shared_ptr<Clan>> vClan;
  MyVector<std::shared_ptr<Char>> vFriend, vEnemies, vPtMap;

  // First character of vCharInMap with that id; the own character only when listed there.
  std::shared_ptr<Char> findCharInMap(int32_t charId) const;
  // First NPC whose template id is `id`.
  std::shared_ptr<Npc> findNPCInMap(int32_t id) const;
  // By position in vMob (the index monster messages carry); null outside the list.
  std::shared_ptr<Mob> findMobInMap(uint8_t index) const;
  // By mobId; differs from the index form when ids are not positions.
  std::shared_ptr<Mob> findMobInMap(int32_t mobId) const;
  std::shared_ptr<ItemMap> findItemMap(int32_t itemMapID) const;
  // Puts an item on the ground; one already there with the same id is replaced.
  void addItemMap(const std::shared_ptr<ItemMap>& item);
  // The own character when `charId` is its id, else the listed character.
  std::shared_ptr<Char> findCharOrMe(int32_t charId) const;
  // True when the tile under (x, y) is one a character stands on (skills painted on ground).
  bool isGround(int32_t x, int32_t y) const;
  // Empties every list of the map and the own character's pending moves.
  void resetAllvector();

  // Information lines.
  InfoMe info1, info2;
  // Effects, floating texts and sounds waiting to be shown (oldest dropped past the cap).
  static constexpr size_t MAX_EVENTS = 256;
  std::deque<WorldEvent> events;
  void addEvent(WorldEvent e);
  void serverEffect(int32_t id, const Char& on);
  void serverEffectAt(int32_t id, int32_t x, int32_t y);
  void floatText(std::string text, int32_t color, int32_t x, int32_t y);
  void playSound(int32_t id);
  void animation(int32_t id, int32_t charId, int32_t x, int32_t y, int32_t arg = -1);

  // Dust puffs on the ground, left by landings and jumps.
  struct Dust {
    int32_t x = 0, y = 0, life = 0;
  };
  static constexpr size_t MAX_DUST = 64;
  std::vector<Dust> vDust;
  void startDust(int32_t x, int32_t y);
  void updateDust();

  // Class-level state of the game screen.
  std::vector<NClass> nClasss;
  std::vector<std::shared_ptr<Skill>> sks;
  // The skill animations of the game data, one record per skill id (the sks table).
  std::vector<formats::SkillPaintInfo> skillPaints;
  // The skill shortcuts (keySkill, onScreenSkill, lastSkill).
  SkillSlots skillSlots;
  int8_t vsData = 0, vsMap = 0, vsSkill = 0, vsItem = 0;
  bool isAutoPlay = false, canAutoPlay = false, isChangeZone = false;
  // The anti-bot question (-85); it stays open across maps.
  Capcha capcha;
  int32_t auto_ = 0;  // the stock auto-play state ("auto")
  int32_t lockTick = 0;
  int32_t hpPotion = 0;
  int64_t deltaTime = 0;
  bool isNewMember = false, isViewClanInvite = false;
  int32_t percentEvent = 0;
  std::vector<TextTime> textTime;
  int32_t isPaintRada = 0;
  std::vector<int32_t> radaList;  // radar cards received (127)
  // Position reports sent in this report period (the movement report, -78, counts them).
  int32_t tickMove = 0;

  // Versions of the decoded game data; the game is ready when they equal vsData...vsItem.
  int8_t vcData = 0, vcMap = 0, vcSkill = 0, vcItem = 0;
  bool isLoadAllData = false;
  // Map id of the instance-dungeon record (command 20); -1 while there is none.
  int32_t phuBangMapId = -1;

 private:
  World& world_;
  const TileMap& tileMap_;
};

}  // namespace kvo

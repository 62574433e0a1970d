#pragma once
// The own character's fighting, as the game screen's keys, its taps and the features ask for
// it: the skill shortcut slots and their menu, selecting and using a skill, the checks before
// a skill (mana, level, charging, who may be attacked, the ceiling above), and the fire key:
// what it does with the current target (walk into reach and fire again on arrival, keep a
// minimum distance, open an NPC's menu, a player's menu, pick up an item), up to the skill
// animation whose hit sends the attack (Actions carries out the intent). Also the potion key,
// the focus keys and the double tap on a map object.
#include <cstdint>
#include <memory>
#include <variant>

namespace kvo {

class World;
class MapState;
class TileMap;
class PopUpList;
class Service;
class Actions;
class GameUi;
class mResources;
class Char;
class Mob;
class Npc;
class ItemMap;
struct Skill;
struct SkillTemplate;

// Something on the map that can be focused and fired at.
using MapObject = std::variant<std::shared_ptr<Mob>, std::shared_ptr<Char>, std::shared_ptr<Npc>, std::shared_ptr<ItemMap>>;

class Fighting {
 public:
  // Game screen actions: continue firing on arrival at a walk target, put a skill on an
  // on-screen slot, on a key slot.
  static constexpr int32_t ACTION_CONTINUE_FIRE = 8002, ACTION_ON_SCREEN_SLOT = 11120, ACTION_KEY_SLOT = 11121;
  // The mark a double tap on an object leaves in MapState::auto_.
  static constexpr int32_t AUTO_DOUBLE_TAP = 10;
  // Steps between two NPC menus.
  static constexpr int32_t MENU_DELAY = 50;
  // Skill template types and ids with a rule of their own.
  static constexpr int32_t TYPE_ATTACK = 1, TYPE_BUFF = 2, TYPE_ALONE = 3, TYPE_SPECIAL = 4;
  static constexpr int32_t TEMPLATE_PICK = 6, TEMPLATE_CHARGE_A = 10, TEMPLATE_CHARGE_B = 11, TEMPLATE_AT_ONCE = 20;

  Fighting(World& world, MapState& map, TileMap& tileMap, PopUpList& popUps, Service& service, Actions& actions,
           GameUi& ui, const mResources& texts);

  // ---- the shortcut slots ----
  // Opens the slot menu of the own skill of that template: ten key slots, or ten on-screen
  // slots (the occupied ones marked).
  void doSetKeySkill(const SkillTemplate& t);
  void doSetOnScreenSkill(const SkillTemplate& t);
  // A choice of the slot menu (ACTION_KEY_SLOT or ACTION_ON_SCREEN_SLOT): the skill leaves its
  // other slots of that array, takes `slot`, and the array is sent.
  void chooseSlot(int32_t action, const std::shared_ptr<Skill>& skill, int slot);

  // ---- selecting and using a skill ----
  void doSelectSkill(const std::shared_ptr<Skill>& skill, bool isShortcut);
  void doUseSkill(const std::shared_ptr<Skill>& skill, bool isShortcut);
  void doUseSkillNotFocus(const std::shared_ptr<Skill>& skill);
  // The selected skill may be used: it exists, its mana is there and it has a level. A failed
  // check tells the player (SKILL_FAIL in the OK dialog, NOT_ENOUGH_MP on the information line).
  bool checkSkillValid();
  bool isCharging() const;
  // A charge skill is selected and no charge runs yet.
  bool isUseChargeSkill() const;
  bool isMeCanAttackMob(const Mob* m) const;
  bool isMeCanAttackOtherPlayer(const Char& other) const;
  // An object above the character with a ceiling between them is out of reach: the attack is
  // dropped (true). Objects at or below the character pass (false).
  bool checkClickToBotton(int32_t objectY);
  // The selected skill is still cooling down (the attack would be refused).
  bool isCoolingDown() const;

  // ---- firing ----
  void doFire(bool isFireByShortCut, bool skipWaypoint);
  // Whether the skill animation may start now; walks, talks and picks up on the way.
  bool isAttack();
  void pickItem();
  void doDoubleClickToObj(const MapObject& o);
  // A double tap leaves o alone: the anti-bot question keeps every object but the focused NPC,
  // and an object above a ceiling is out of reach (the attack is dropped then).
  bool refusesDoubleTap(const MapObject& o);
  // The running skill animation and the attack stop; an attacking character stands.
  void cancelAttack();

  // ---- the game screen's keys ----
  // Key slot d (1..9, 0) was typed: its key slot's skill is selected.
  void skillKey(int digit);
  // The potion key: the bag's restorative for what is short (formats/FightRules.h).
  void doUseHP();
  // Tab: the next focus, the nearest monster first.
  void findNextFocusByKey();
  // "q": the nearest ground item in reach becomes the focus and is picked up.
  void searchItem();

  // One game screen step: the NPC menu delay counts down.
  void step();

  // Game screen state the rules read and set.
  int32_t tMenuDelay = 0;
  bool doSeleckSkillFlag = false;
  int32_t tam = 0;  // fires so far

 private:
  std::shared_ptr<Char> me() const;
  bool isSelecting(int32_t type) const;
  // A monster is focused, or a player the fighting rule lets the own character attack.
  bool focusToAttack() const;
  void sendUseChargeSkill();
  void stopUseChargeSkill();
  void useSkillNotFocus();
  void sendNewAttack(int16_t templateId);
  // A walk target whose arrival fires again (8002).
  void walkThenFire(int32_t x, int32_t y);
  void clearKeys();
  bool attackMonster(const std::shared_ptr<Mob>& m);
  bool talkToNpc(const std::shared_ptr<Npc>& n);
  bool attackPlayer(const std::shared_ptr<Char>& c);
  // The in-reach part of an attack: the minimum distance, and a step back when too near.
  bool keepDistance(int32_t targetX, int32_t dx, int32_t minimumReachDx, bool bigBoss);
  void startSkillPaint();
  bool mapForbidsSkillWithoutMode() const;

  World& world_;
  MapState& map_;
  TileMap& tileMap_;
  PopUpList& popUps_;
  Service& service_;
  Actions& actions_;
  GameUi& ui_;
  const mResources& texts_;
};

}  // namespace kvo

#pragma once
// What a character carries from one session to the next besides its look and place: HP and
// KI, potential, money, the bag, the skill shortcuts, the selected skill, the fighting mode,
// the main quest's progress, the friend list, the timed effects of used items and the lucky
// wheel's chest (Wheel.h). It is a
// member of CharacterRecord and saved with it, as one JSON object (playToJson /
// playFromJson), so every store of character records keeps it whole.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Stats.h"

namespace kvo::server {

// One bag slot; templateId -1 is an empty one. An item of equipment may carry crystal stars.
struct BagItem {
  static constexpr int16_t EMPTY = -1;
  static constexpr int8_t MAX_STARS = 7;
  int16_t templateId = EMPTY;
  int32_t quantity = 0;
  int8_t stars = 0;
  bool empty() const { return templateId == EMPTY || quantity <= 0; }
  bool operator==(const BagItem&) const = default;
};

// How far the character is in its main quest: the task, its step and the count the step
// asks for (kills so far).
struct QuestProgress {
  int16_t id = 0;
  int8_t step = 0;
  int16_t count = 0;
  bool operator==(const QuestProgress&) const = default;
};

// A timed effect a used item started: the item template's icon id (how the client names it),
// the seconds it has left (they run while the character is in the world), and what it does.
struct TimedEffect {
  int16_t icon = 0;
  int32_t secondsLeft = 0;
  int32_t damagePercent = 0;
  bool operator==(const TimedEffect&) const = default;
};

// The intrinsic the character opened (IntrinsicRoutes.cpp): a choice of the list and its
// value; choice -1 is none yet.
struct OpenedIntrinsic {
  int8_t choice = -1;
  int8_t value = 0;
  bool operator==(const OpenedIntrinsic&) const = default;
};

// The second companion every character has (CompanionRoutes.cpp): its name, its power and
// whether it is in closed-door training.
struct Companion {
  static constexpr int64_t FIRST_POWER = 2000;
  std::string name = "Tiểu Sóc";
  int64_t power = FIRST_POWER;
  bool training = false;
  bool operator==(const Companion&) const = default;
};

struct CharacterPlay {
  static constexpr size_t MAX_FRIENDS = 50;
  static constexpr size_t BAG_SLOTS = 20;
  static constexpr size_t KEY_SLOTS = 11;
  static constexpr size_t MAX_EFFECTS = 32;
  static constexpr int64_t MAX_GOLD = int64_t{1} << 50;
  static constexpr size_t WHEEL_CHEST_SIZE = 50;
  bool begun = false;       // false until the character first entered the world
  int64_t hp = 0, mp = 0;   // 0 HP: dead
  int64_t potential = 0;
  RaisedStats raised{};  // what potential raised (PotentialRoutes.cpp)
  int64_t gold = 0;
  int32_t gems = 0;
  std::vector<BagItem> bag;      // BAG_SLOTS slots once begun
  std::vector<int8_t> keySkills; // the shortcut slots' template ids (-1 empty); none yet: empty
  int8_t skill = -1;             // the selected skill's template id, -1 none yet
  int8_t pkType = 0;             // fighting mode (cTypePk)
  // A character that played before quests existed counts as past the newcomers' quest
  // (quest::DONE_STEP); a new one starts it (beginPlay).
  QuestProgress task{0, 6, 0};
  std::vector<int32_t> friends;  // character ids, at most MAX_FRIENDS
  std::vector<TimedEffect> effects;  // the running timed effects, one per icon
  OpenedIntrinsic intrinsic;
  Companion companion;
  std::vector<BagItem> wheelChest;   // the wheel's prizes not taken yet, at most WHEEL_CHEST_SIZE
  bool operator==(const CharacterPlay&) const = default;
};

nlohmann::json playToJson(const CharacterPlay& play);
// Reads what playToJson wrote; a missing member keeps its default, and a value out of its
// range, a bag or key list of the wrong size or shape, throws std::runtime_error naming it.
CharacterPlay playFromJson(const nlohmann::json& j);

}  // namespace kvo::server

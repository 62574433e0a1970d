/*
 * Turns the play state of a character into JSON and back, refusing data that breaks its limits.
 * playFromJson hands each part to a reader of its own; an absent key yields a default, while a
 * present but malformed one throws std::runtime_error naming the field. playToJson writes the same
 * keys and shapes the readers expect, so a change to one side needs its match on the other. The
 * readers check ranges before narrowing to the smaller integer types.
 */
#include "CharacterPlay.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace kvo::server {

using nlohmann::json;

namespace {

// 2^50, about 1.1 * 10^15, which leaves number room to form hi + 1 without overflow.
constexpr int64_t MAX_STAT = int64_t{1} << 50;

// `where` is the path put before the key in error texts, so nested objects pass their own, such as
// "play.task.". An absent key returns the fallback unchecked.
int64_t number(const json& j, const char* key, int64_t lo, int64_t hi, int64_t fallback, const char* where = "play.") {
  const auto found = j.find(key);
  if (found == j.end()) return fallback;
  if (!found->is_number_integer()) throw std::runtime_error(std::string(where) + key + " is not an integer");
  // An unsigned value above hi is replaced by hi + 1, so the range test below rejects it instead
  // of seeing a wrapped negative number. With hi 127, a value of 2^64 - 1 becomes 128 and throws.
  // hi must therefore be at least 0 and below the int64_t maximum.
  const int64_t v = found->is_number_unsigned() && found->get<uint64_t>() > static_cast<uint64_t>(hi) ? hi + 1 : found->get<int64_t>();
  if (v < lo || v > hi) throw std::runtime_error(std::string(where) + key + " out of range");
  return v;
}

// [template, quantity] slots under `key`, at most `most` of them.
std::vector<BagItem> readSlots(const json& j, const char* key, size_t most) {
  std::vector<BagItem> slots;
  const auto found = j.find(key);
  if (found == j.end()) return slots;
  const std::string where = std::string("play.") + key;
  // A list longer than `most` is refused rather than cut, so no items vanish silently on loading.
  if (!found->is_array() || found->size() > most) throw std::runtime_error(where + " is not a list of slots");
  for (const auto& slot : *found) {
    // [template, quantity], or [template, quantity, stars] for an item with crystal stars.
    const bool shaped = slot.is_array() && (slot.size() == 2 || slot.size() == 3) &&
                        std::all_of(slot.begin(), slot.end(), [](const json& v) { return v.is_number_integer(); });
    if (!shaped) throw std::runtime_error(where + " slot is not [template, quantity]");
    const auto t = slot[0].get<int64_t>(), q = slot[1].get<int64_t>(), stars = slot.size() == 3 ? slot[2].get<int64_t>() : 0;
    if (t < -1 || t > std::numeric_limits<int16_t>::max() || q < 0 || q > std::numeric_limits<int32_t>::max() ||
        stars < 0 || stars > BagItem::MAX_STARS)
      throw std::runtime_error(where + " slot out of range");
    // A template of -1 or a quantity of 0 makes a plain empty slot, whatever the other values say:
    // [-1, 5] and [193, 0] both load as empty. It is still pushed, so the items after it keep
    // their positions.
    slots.push_back(t < 0 || q == 0 ? BagItem{}
                                    : BagItem{static_cast<int16_t>(t), static_cast<int32_t>(q), static_cast<int8_t>(stars)});
  }
  return slots;
}

std::vector<BagItem> readBag(const json& j) {
  if (!j.contains("bag")) return {};
  std::vector<BagItem> bag = readSlots(j, "bag", CharacterPlay::BAG_SLOTS);
  // A shorter list is padded with empty slots to the full bag size. An absent bag returned earlier
  // stays empty, and playFromJson decides whether to fill it.
  bag.resize(CharacterPlay::BAG_SLOTS);
  return bag;
}

// The chest keeps only what is in it.
std::vector<BagItem> readWheelChest(const json& j) {
  // The size limit applies to the list as stored, with empty slots counted, before they are
  // dropped.
  std::vector<BagItem> chest = readSlots(j, "wheelChest", CharacterPlay::WHEEL_CHEST_SIZE);
  std::erase_if(chest, [](const BagItem& b) { return b.empty(); });
  return chest;
}

// Empty slots are written as [-1, 0] to hold their place. Stars are added only when there are
// some: five items of template 193 give [193, 5], and one with three stars gives [193, 1, 3].
json slotsToJson(const std::vector<BagItem>& slots) {
  json out = json::array();
  for (const auto& slot : slots) {
    json entry = json::array({slot.empty() ? -1 : slot.templateId, slot.empty() ? 0 : slot.quantity});
    if (!slot.empty() && slot.stars > 0) entry.push_back(slot.stars);
    out.push_back(std::move(entry));
  }
  return out;
}

// Accepts -1 to 127, so every id fits int8_t. A list shorter than KEY_SLOTS is kept at its length,
// not padded.
std::vector<int8_t> readKeys(const json& j) {
  std::vector<int8_t> keys;
  const auto found = j.find("keys");
  if (found == j.end()) return keys;
  if (!found->is_array() || found->size() > CharacterPlay::KEY_SLOTS) throw std::runtime_error("play.keys is not a key list");
  for (const auto& k : *found) {
    if (!k.is_number_integer() || k.get<int64_t>() < -1 || k.get<int64_t>() > 127)
      throw std::runtime_error("play.keys holds a bad template id");
    keys.push_back(static_cast<int8_t>(k.get<int64_t>()));
  }
  return keys;
}

RaisedStats readRaised(const json& j) {
  RaisedStats raised{};
  const auto found = j.find("raised");
  if (found == j.end()) return raised;
  // The count must match exactly, since the values are told apart only by position. An absent list
  // means all zeros.
  if (!found->is_array() || found->size() != raised.size()) throw std::runtime_error("play.raised is not five values");
  for (size_t i = 0; i < raised.size(); ++i) {
    const auto& v = (*found)[i];
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > MAX_STAT)
      throw std::runtime_error("play.raised holds a bad value");
    raised[i] = v.get<int64_t>();
  }
  return raised;
}

// The fallback stands in only for a wholly absent task. Once the object exists, each member
// missing from it becomes 0, not the fallback's value.
QuestProgress readTask(const json& j, const QuestProgress& fallback) {
  const auto found = j.find("task");
  if (found == j.end()) return fallback;
  if (!found->is_object()) throw std::runtime_error("play.task is not an object");
  QuestProgress t;
  t.id = static_cast<int16_t>(number(*found, "id", 0, std::numeric_limits<int16_t>::max(), 0, "play.task."));
  t.step = static_cast<int8_t>(number(*found, "step", 0, 127, 0, "play.task."));
  t.count = static_cast<int16_t>(number(*found, "count", 0, std::numeric_limits<int16_t>::max(), 0, "play.task."));
  return t;
}

// Ids start at 1, so 0 and negative ids are refused. The order is kept and repeated ids are not
// filtered.
std::vector<int32_t> readFriends(const json& j) {
  std::vector<int32_t> ids;
  const auto found = j.find("friends");
  if (found == j.end()) return ids;
  if (!found->is_array() || found->size() > CharacterPlay::MAX_FRIENDS) throw std::runtime_error("play.friends is not a friend list");
  for (const auto& id : *found) {
    if (!id.is_number_integer() || id.get<int64_t>() < 1 || id.get<int64_t>() > std::numeric_limits<int32_t>::max())
      throw std::runtime_error("play.friends holds a bad character id");
    ids.push_back(static_cast<int32_t>(id.get<int64_t>()));
  }
  return ids;
}

std::vector<TimedEffect> readEffects(const json& j) {
  std::vector<TimedEffect> effects;
  const auto found = j.find("effects");
  if (found == j.end()) return effects;
  if (!found->is_array() || found->size() > CharacterPlay::MAX_EFFECTS) throw std::runtime_error("play.effects is not an effect list");
  for (const auto& e : *found) {
    if (!e.is_array() || e.size() != 3 || !e[0].is_number_integer() || !e[1].is_number_integer() || !e[2].is_number_integer())
      throw std::runtime_error("play.effects entry is not [icon, seconds, damage percent]");
    const auto icon = e[0].get<int64_t>(), seconds = e[1].get<int64_t>(), percent = e[2].get<int64_t>();
    // An effect needs at least one second left, so one that has run out must leave the list before
    // the state is saved, or the record will not load. The percent may run from 0 to 1000.
    if (icon < 0 || icon > std::numeric_limits<int16_t>::max() || seconds < 1 || seconds > std::numeric_limits<int16_t>::max() ||
        percent < 0 || percent > 1000)
      throw std::runtime_error("play.effects entry out of range");
    effects.push_back({static_cast<int16_t>(icon), static_cast<int32_t>(seconds), static_cast<int32_t>(percent)});
  }
  return effects;
}

// An absent object keeps the type's defaults; inside a present one, a missing choice reads as -1
// and a missing value as 0.
OpenedIntrinsic readIntrinsic(const json& j) {
  OpenedIntrinsic opened;
  const auto found = j.find("intrinsic");
  if (found == j.end()) return opened;
  if (!found->is_object()) throw std::runtime_error("play.intrinsic is not an object");
  opened.choice = static_cast<int8_t>(number(*found, "choice", -1, 127, -1, "play.intrinsic."));
  opened.value = static_cast<int8_t>(number(*found, "value", 0, 127, 0, "play.intrinsic."));
  return opened;
}

Companion readCompanion(const json& j) {
  Companion c;
  const auto found = j.find("companion");
  if (found == j.end()) return c;
  if (!found->is_object()) throw std::runtime_error("play.companion is not an object");
  if (const auto name = found->find("name"); name != found->end()) {
    // The limit of 60 counts bytes, not letters, and an accented letter takes two or three bytes
    // in UTF-8.
    if (!name->is_string() || name->get<std::string>().empty() || name->get<std::string>().size() > 60)
      throw std::runtime_error("play.companion.name is not a name");
    c.name = name->get<std::string>();
  }
  // A companion object without power starts at FIRST_POWER rather than 0.
  c.power = number(*found, "power", 0, MAX_STAT, Companion::FIRST_POWER, "play.companion.");
  if (const auto training = found->find("training"); training != found->end()) {
    if (!training->is_boolean()) throw std::runtime_error("play.companion.training is not true or false");
    c.training = training->get<bool>();
  }
  return c;
}

}  // namespace

// Nothing is checked here, so values must already lie within what the readers accept. A pk of 6,
// for instance, would be written but would make playFromJson throw on the next load.
json playToJson(const CharacterPlay& p) {
  json effects = json::array();
  for (const auto& e : p.effects) effects.push_back(json::array({e.icon, e.secondsLeft, e.damagePercent}));
  json out{{"begun", p.begun}, {"hp", p.hp}, {"mp", p.mp}, {"potential", p.potential}, {"raised", p.raised},
           {"gold", p.gold},   {"gems", p.gems}, {"bag", slotsToJson(p.bag)}, {"keys", p.keySkills},
           {"skill", p.skill}, {"pk", p.pkType},
           {"task", {{"id", p.task.id}, {"step", p.task.step}, {"count", p.task.count}}},
           {"friends", p.friends},
           {"effects", effects},
           {"intrinsic", {{"choice", p.intrinsic.choice}, {"value", p.intrinsic.value}}},
           {"companion", {{"name", p.companion.name}, {"power", p.companion.power}, {"training", p.companion.training}}}};
  // Leaving the key out is equivalent to an empty chest, because readWheelChest returns an empty
  // list when it is absent.
  if (!p.wheelChest.empty()) out["wheelChest"] = slotsToJson(p.wheelChest);  // most never spin
  return out;
}

CharacterPlay playFromJson(const json& j) {
  if (!j.is_object()) throw std::runtime_error("play is not an object");
  CharacterPlay p;
  if (j.contains("begun")) {
    if (!j["begun"].is_boolean()) throw std::runtime_error("play.begun is not true or false");
    p.begun = j["begun"].get<bool>();
  }
  // Only the general limit is checked here; whether hp and mp fit the character's own maximum is
  // not tested.
  p.hp = number(j, "hp", 0, MAX_STAT, 0);
  p.mp = number(j, "mp", 0, MAX_STAT, 0);
  p.potential = number(j, "potential", 0, MAX_STAT, 0);
  p.raised = readRaised(j);
  p.gold = number(j, "gold", 0, CharacterPlay::MAX_GOLD, 0);
  p.gems = static_cast<int32_t>(number(j, "gems", 0, std::numeric_limits<int32_t>::max(), 0));
  p.bag = readBag(j);
  p.keySkills = readKeys(j);
  p.skill = static_cast<int8_t>(number(j, "skill", -1, 127, -1));
  p.pkType = static_cast<int8_t>(number(j, "pk", 0, 5, 0));
  // p.task still holds its default here, which is what a record without a task keeps.
  p.task = readTask(j, p.task);
  p.friends = readFriends(j);
  p.effects = readEffects(j);
  p.intrinsic = readIntrinsic(j);
  p.companion = readCompanion(j);
  p.wheelChest = readWheelChest(j);
  // Runs after both begun and the bag are read. A character that has begun always ends up with
  // slots to put items in, while one that has not may keep an empty list.
  if (p.begun && p.bag.empty()) p.bag.resize(CharacterPlay::BAG_SLOTS);
  return p;
}

}  // namespace kvo::server

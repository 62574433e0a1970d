/*
 * Keeps item effects as a per-character list of remaining seconds: use() spends the item and
 * appends an entry, step() counts the entries down, and damageBonus() sums what still runs. They
 * share play.effects and p.fight.nextEffectTick, when the next second falls due. That time lives
 * apart from the list, so sendAll() sets it anew on entering the world.
 */
#include "TimedItems.h"

#include <algorithm>

#include "Combat.h"
#include "World.h"
#include "wire/messages/Items.h"
#include "world/formats/FightRules.h"

namespace kvo::server::timed {

namespace {

constexpr int64_t SECOND_MS = 1000;

void sendEffect(Player& p, int16_t icon, int32_t seconds) {
  // The message field has 16 bits, so a longer time is shown as 32767 while the effect keeps its
  // full count.
  const messages::ItemTime notice{icon, static_cast<int16_t>(std::clamp<int32_t>(seconds, 0, INT16_MAX))};
  p.peer->send(toClient::ITEM_TIME, messages::encode(notice));
}

}  // namespace

bool isTimedItem(const World& w, int16_t templateId) {
  const auto& c = w.content();
  return c.isItem(templateId) && c.itemRules[static_cast<size_t>(templateId)].effectSeconds > 0;
}

void use(World& w, Player& p, size_t bagIndex) {
  auto& play = p.character->play;
  auto& slot = play.bag[bagIndex];
  const auto& item = w.content().items[static_cast<size_t>(slot.templateId)];
  const auto& rules = w.content().itemRules[static_cast<size_t>(slot.templateId)];
  // Effects are matched by icon, so two templates with the same icon block each other.
  const bool running = std::any_of(play.effects.begin(), play.effects.end(), [&](const TimedEffect& e) { return e.icon == item.iconID; });
  if (running || play.effects.size() >= CharacterPlay::MAX_EFFECTS) {
    w.info(p, item.name + " vẫn còn hiệu lực");
    return;
  }
  TimedEffect effect{item.iconID, rules.effectSeconds, 0};
  for (const auto& [id, param] : rules.options)
    if (id == formats::DAMAGE_BOOST_OPTION) effect.damagePercent += param;
  play.effects.push_back(effect);
  // Only the first effect starts the clock; a later one joins the running beat, so its first
  // second may be shorter.
  if (play.effects.size() == 1) p.fight.nextEffectTick = w.now() + SECOND_MS;
  if (--slot.quantity <= 0) slot = BagItem{};
  combat::sendBagSlot(p, static_cast<int>(bagIndex), slot.quantity);
  sendEffect(p, effect.icon, effect.secondsLeft);
  w.info(p, "Bạn đã dùng " + item.name);
  w.changed(p);
}

void sendAll(World& w, Player& p) {
  p.fight.nextEffectTick = w.now() + SECOND_MS;
  for (const auto& e : p.character->play.effects) sendEffect(p, e.icon, e.secondsLeft);
}

void step(World& w, Player& p, int64_t now) {
  auto& effects = p.character->play.effects;
  if (effects.empty()) return;
  if (now < p.fight.nextEffectTick) return;
  // Stepping from the due time rather than from now makes up for late ticks, one second per call.
  p.fight.nextEffectTick += SECOND_MS;
  for (auto& e : effects)
    if (--e.secondsLeft <= 0) sendEffect(p, e.icon, 0);
  effects.erase(std::remove_if(effects.begin(), effects.end(), [](const TimedEffect& e) { return e.secondsLeft <= 0; }), effects.end());
  w.changed(p);
}

int32_t damageBonus(const CharacterPlay& play) {
  int32_t bonus = 0;
  for (const auto& e : play.effects) bonus += e.damagePercent;
  return bonus;
}

}  // namespace kvo::server::timed

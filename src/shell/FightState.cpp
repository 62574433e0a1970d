/*
 * Adds a snapshot of the fight to a JSON object the caller owns: the player's own values, target,
 * skills and bag, then the map's monsters. Without a player the focus and skills are null and the
 * bag is empty, so those keys are there either way.
 */
#include "shell/FightState.h"

#include <nlohmann/json.hpp>

#include "shell/Main.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

namespace {

using nlohmann::json;

json templateOf(const std::shared_ptr<Skill>& s) {
  return s && s->template_ ? json(s->template_->id) : json(nullptr);
}

// The first target that still exists wins, in the order mob, character, npc, item; lock gives null
// once the object is gone.
json focusOf(const Char& me) {
  if (auto m = me.mobFocus.lock()) return {{"kind", "mob"}, {"id", m->mobId}};
  if (auto c = me.charFocus.lock()) return {{"kind", "char"}, {"id", c->charID}};
  if (auto n = me.npcFocus.lock()) return {{"kind", "npc"}, {"id", n->templateId()}};
  if (auto i = me.itemFocus.lock()) return {{"kind", "item"}, {"id", i->itemMapID}};
  return nullptr;
}

}  // namespace

void fightState(Main& m, json& out) {
  const World& w = m.world();
  const MapState& map = m.mapState();
  if (!w.myChar) {
    out["focus"] = nullptr;
    out["skills"] = nullptr;
    out["bag"] = json::array();
  } else {
    const Char& me = *w.myChar;
    // The vital values join a "me" written earlier; without one they are left out.
    if (out.contains("me") && out["me"].is_object()) {
      auto& j = out["me"];
      j["hp"] = me.cHP;
      j["hpFull"] = me.cHPFull;
      j["mp"] = me.cMP;
      j["mpFull"] = me.cMPFull;
      j["power"] = me.cPower;
      j["status"] = me.statusMe;
    }
    out["focus"] = focusOf(me);
    json keys = json::array();
    for (const auto& s : map.skillSlots.keySkill) keys.push_back(templateOf(s));
    out["skills"] = {{"keys", keys}, {"current", templateOf(me.myskill)}};
    json bag = json::array();
    for (size_t i = 0; i < me.arrItemBag.size(); ++i) {
      const auto& item = me.arrItemBag[i];
      // Empty slots are skipped but index stays the slot number, so slots 0 and 2 give 0 and 2.
      if (!item || !item->template_) continue;
      bag.push_back({{"index", i}, {"template", item->template_->id}, {"quantity", item->quantity}});
    }
    out["bag"] = bag;
  }
  json mobs = json::array();
  for (const auto& mob : map.vMob) {
    if (!mob) continue;
    mobs.push_back({{"id", mob->mobId}, {"template", mob->templateId}, {"hp", mob->hp}, {"hpFull", mob->maxHp},
                    {"status", mob->status}, {"x", mob->x}, {"y", mob->y}});
  }
  out["mobs"] = mobs;
}

}  // namespace kvo

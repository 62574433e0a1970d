/*
 * Keeps what one zone of a map holds: players, monsters, bosses and ground items. The constructor
 * populates it from the map layout and the game content; after that join and leave maintain the
 * player list together with each player's zone pointer, and the broadcasts send to whoever is on
 * that list. The lookups return pointers into the zone's own lists, or null when nothing matches.
 * mapInfo gathers the current contents for a client that is about to see the map.
 */
#include "Zone.h"

#include <algorithm>

namespace kvo::server {

namespace {

std::vector<Monster> placeMonsters(const formats::MapLayout& map, const formats::GameContent& content) {
  std::vector<Monster> out;
  const int n = content.mobsPerMap, kinds = static_cast<int>(content.mobTemplates.size());
  for (int i = 0; i < n && kinds > 0; ++i) {
    // With 5 kinds on map 7, i = 0, 1, 2 gives 1 + 7 % 4 = 4, 1 + 8 % 4 = 1, then 2, so the dummy
    // is never picked while other kinds exist.
    Monster m;
    // Template 0 is the training dummy; the wild kinds come from the rest.
    m.templateId = static_cast<uint8_t>(kinds > 1 ? 1 + (map.id + i) % (kinds - 1) : 0);
    m.hp = m.maxHp = content.mobTemplates[m.templateId].hp;
    // Levels run from 1 to 10 and repeat every ten maps: map 23 gives 4.
    m.level = static_cast<int8_t>(1 + map.id % 10);
    // Spreads them evenly with three steps free at both edges. For n = 5 and a width of 1000 they
    // stand at 300, 400, 500, 600 and 700.
    m.x = static_cast<int16_t>(map.pxw() * (i + 3) / (n + 5));
    m.y = static_cast<int16_t>(map.groundY());
    out.push_back(m);
  }
  return out;
}

std::vector<GroundItem> placeItems(const formats::MapLayout& map, const formats::GameContent& content) {
  std::vector<GroundItem> out;
  const auto& kinds = content.groundItemTemplates;
  // An empty template list ends the loop before the modulo below could divide by zero.
  for (int i = 0; i < content.groundItemsPerMap && !kinds.empty(); ++i) {
    GroundItem g;
    g.id = static_cast<int16_t>(i + 1);
    g.templateId = kinds[static_cast<size_t>(map.id + i) % kinds.size()];
    g.x = static_cast<int16_t>(map.pxw() * (2 * i + 3) / (2 * content.groundItemsPerMap + 6));
    g.y = static_cast<int16_t>(map.groundY());
    out.push_back(g);
  }
  return out;
}

}  // namespace

Zone::Zone(const formats::MapLayout& map, int number, const formats::GameContent& content)
    : map_(map), number_(number), monsters_(placeMonsters(map, content)), items_(placeItems(map, content)) {
  // The placed items took ids 1 to size, so counting goes on right after them.
  nextGroundId_ = static_cast<int16_t>(items_.size() + 1);
}

// Does not take p out of a previous zone; leave has to be called there first, or both lists would
// hold it. The list does not own the player, so p must also leave before it is destroyed.
void Zone::join(Player& p) {
  players_.push_back(&p);
  p.zone = this;
}

void Zone::leave(Player& p) {
  players_.erase(std::remove(players_.begin(), players_.end(), &p), players_.end());
  // Cleared only while it still points here, so a late leave cannot undo a join to another zone.
  if (p.zone == this) p.zone = nullptr;
}

void Zone::broadcast(const Player& from, int8_t command, const ByteArray& payload, bool includeSelf) const {
  for (Player* other : players_)
    if (includeSelf || other != &from) other->peer->send(command, payload);
}

void Zone::broadcastAll(int8_t command, const ByteArray& payload) const {
  for (Player* p : players_) p->peer->send(command, payload);
}

// Players who have not chosen a character yet are passed over.
Player* Zone::player(int32_t charId) const {
  for (Player* p : players_)
    if (p->character && p->character->id == charId) return p;
  return nullptr;
}

Boss* Zone::boss(int32_t id) {
  for (auto& b : bosses_)
    if (b.id == id) return &b;
  return nullptr;
}

// The pointer goes into items_; removing an item can shift the others, so do not keep it across
// removeGroundItem.
GroundItem* Zone::groundItem(int16_t id) {
  for (auto& g : items_)
    if (g.id == id) return &g;
  return nullptr;
}

void Zone::removeGroundItem(int16_t id) {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [id](const GroundItem& g) { return g.id == id; }), items_.end());
}

int16_t Zone::freeGroundId() {
  // Ids count up and wrap, skipping ones still on the ground; a zone holds far fewer items
  // than there are ids.
  for (;;) {
    const int16_t id = nextGroundId_;
    // Moves on before the check, so a taken id is not tried again at once. After 32767 comes 1,
    // which keeps ids positive.
    nextGroundId_ = static_cast<int16_t>(nextGroundId_ == INT16_MAX ? 1 : nextGroundId_ + 1);
    if (!groundItem(id)) return id;
  }
}

messages::MapInfo Zone::mapInfo(int16_t x, int16_t y) const {
  messages::MapInfo info;
  info.cx = x;
  info.cy = y;
  for (const auto& e : map_.exits) info.exits.push_back({e.minX, e.minY, e.maxX, e.maxY, e.isEnter, e.isOffline, e.name});
  // Monsters are listed whatever their status, in the order of monsters_.
  for (const auto& m : monsters_) {
    messages::MobEntry mob;
    mob.templateId = m.templateId;
    mob.hp = m.hp;
    mob.maxHp = m.maxHp;
    mob.level = m.level;
    mob.pointx = m.x;
    mob.pointy = m.y;
    mob.status = m.status;
    info.mobs.push_back(mob);
  }
  for (const auto& n : map_.npcs)
    info.npcs.push_back({0, n.x, n.y, static_cast<uint8_t>(n.templateId), static_cast<int16_t>(n.templateId)});
  for (const auto& g : items_) info.items.push_back({g.id, g.templateId, g.x, g.y, g.owner, 0});
  return info;
}

}  // namespace kvo::server

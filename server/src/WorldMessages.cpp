#include "WorldMessages.h"

#include "wire/messages/CharacterRecord.h"
#include "wire/messages/Login.h"
#include "wire/messages/OwnCharacter.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

using namespace messages;

constexpr int64_t START_HP = 200, START_MP = 100, START_DAMAGE = 10;

ItemRecord startingItem(int16_t templateId, int32_t quantity) {
  ItemRecord item;
  item.templateId = templateId;
  item.quantity = quantity;
  return item;
}

// The items of the content whose template passes keep, quantity each.
template <typename Keep>
std::vector<ItemRecord> itemsWhere(const formats::GameContent& content, int32_t quantity, Keep keep) {
  std::vector<ItemRecord> out;
  for (size_t i = 0; i < content.items.size(); ++i)
    if (keep(content.items[i])) out.push_back(startingItem(static_cast<int16_t>(i), quantity));
  return out;
}

ByteArray oneInt(int32_t value) {
  myWriter w;
  w.writeInt(value);
  return w.getData().value_or(ByteArray{});
}

}  // namespace

std::vector<MobPlace> mobsOf(const formats::MapLayout& map, const formats::GameContent& content) {
  std::vector<MobPlace> out;
  const int n = content.mobsPerMap, kinds = static_cast<int>(content.mobTemplates.size());
  for (int i = 0; i < n; ++i) {
    MobPlace m;
    // Template 0 is the training dummy; the wild kinds come from the rest.
    m.templateId = static_cast<int8_t>(kinds > 1 ? 1 + (map.id + i) % (kinds - 1) : 0);
    m.hp = content.mobTemplates[static_cast<size_t>(m.templateId)].hp;
    m.level = static_cast<int8_t>(1 + map.id % 10);
    m.x = static_cast<int16_t>(map.pxw() * (i + 3) / (n + 5));
    m.y = static_cast<int16_t>(map.groundY());
    out.push_back(m);
  }
  return out;
}

std::vector<GroundItem> groundItemsOf(const formats::MapLayout& map, const formats::GameContent& content) {
  std::vector<GroundItem> out;
  const auto& kinds = content.groundItemTemplates;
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

ByteArray loginFailed(const std::string& reason) { return encode(LoginAnswer{false, reason}); }

ByteArray loginOk() { return encode(LoginAnswer{true, {}}); }

ByteArray dataVersions(int8_t vsData, int8_t vsMap, int8_t vsSkill, int8_t vsItem, bool guest) {
  return encodeSub(toClient::notMap::DATA_VERSIONS, DataVersions{vsData, vsMap, vsSkill, vsItem, guest});
}

ByteArray characterList(const std::vector<const CharacterRecord*>& characters) {
  CharacterList list;
  for (const auto* c : characters) list.characters.push_back({c->id, c->name, c->head, c->body, c->leg, c->power});
  return encode(list);
}

ByteArray text(const std::string& value) {
  myWriter w;
  w.writeUTF(value);
  return w.getData().value_or(ByteArray{});
}

ByteArray serverList(const std::string& list) {
  // No top-up; the client may keep replacing its list.
  return encodeSub(toClient::notLogin::SERVER_LIST, ServerList{list, 0, 0});
}

ByteArray pong() { return {toClient::notLogin::PONG}; }

ByteArray loginQueue(int seconds) {
  myWriter w;
  w.writeShort(static_cast<int16_t>(seconds));
  return w.getData().value_or(ByteArray{});
}

ByteArray ownCharacter(const CharacterRecord& c, const formats::GameContent& content, int64_t serverSeconds) {
  OwnCharacter o;
  o.charID = c.id;
  o.cgender = c.gender;
  o.head = c.head;
  o.cName = c.name;
  o.cPower = c.power;
  o.nClass = c.gender;
  for (const auto& s : content.classes[static_cast<size_t>(c.gender)].skills)
    o.skills.push_back(s.levels.empty() ? 0 : s.levels.front().id);
  o.xu = 1000;
  o.luongKhoa = 0;
  o.luong = 10;
  // Body: the starting shirt and trousers of the gender; bag: a few of every potion kind.
  o.body = itemsWhere(content, 1, [&c](const auto& t) { return (t.type == 0 || t.type == 1) && t.gender == c.gender; });
  o.bag = itemsWhere(content, 5, [](const auto& t) { return t.type == 6; });
  o.infoHead = c.head;
  o.infoBody = c.body;
  o.infoLeg = c.leg;
  o.serverSeconds = static_cast<int32_t>(serverSeconds);
  return encodeSub(toClient::subCommand::OWN_CHARACTER, o);
}

ByteArray ownStats(LongWidth width) {
  OwnStats s;
  s.cHPGoc = s.cHPFull = s.cHP = START_HP;
  s.cMPGoc = s.cMPFull = s.cMP = START_MP;
  s.cDamGoc = s.cDamFull = START_DAMAGE;
  s.cspeedGoc = 5;
  s.hpFrom1000TiemNang = 20;
  s.mpFrom1000TiemNang = 20;
  s.damFrom1000TiemNang = 1;
  s.cDefull = 5;
  s.cCriticalFull = 1;
  s.cTiemNang = 0;
  s.expForOneAdd = 1;
  s.cDefGoc = 5;
  s.cCriticalGoc = 1;
  return encode(s, width);
}

namespace {

// The map information that follows both the map entry header and the grid answer.
MapInfo mapInfoOf(const formats::MapLayout& map, int16_t x, int16_t y, const formats::GameContent& content) {
  MapInfo info;
  info.cx = x;
  info.cy = y;
  for (const auto& e : map.exits) info.exits.push_back({e.minX, e.minY, e.maxX, e.maxY, e.isEnter, e.isOffline, e.name});
  for (const auto& m : mobsOf(map, content)) {
    MobEntry mob;
    mob.templateId = static_cast<uint8_t>(m.templateId);
    mob.hp = mob.maxHp = m.hp;
    mob.level = m.level;
    mob.pointx = m.x;
    mob.pointy = m.y;
    mob.status = 5;  // alive
    info.mobs.push_back(mob);
  }
  for (const auto& n : map.npcs)
    info.npcs.push_back({0, n.x, n.y, static_cast<uint8_t>(n.templateId), static_cast<int16_t>(n.templateId)});
  for (const auto& g : groundItemsOf(map, content))
    info.items.push_back({g.id, g.templateId, g.x, g.y, GroundItemEntry::NOBODY, 0});
  return info;
}

}  // namespace

ByteArray mapEntry(const formats::MapLayout& map, int zone, int16_t x, int16_t y, const formats::GameContent& content,
                   LongWidth width) {
  MapEntry e;
  e.mapID = static_cast<uint8_t>(map.id);
  e.planetID = static_cast<int8_t>(map.planet);
  e.tileID = static_cast<int8_t>(map.tileSet);
  e.bgID = static_cast<int8_t>(map.planet);  // background set
  e.mapName = map.name;
  e.zoneID = static_cast<int8_t>(zone);
  e.info = mapInfoOf(map, x, y, content);
  return encode(e, width);
}

ByteArray mapGrid(const formats::MapGrid& grid, const formats::MapLayout& map, int16_t x, int16_t y,
                  const formats::GameContent& content, LongWidth width) {
  MapGridAnswer a;
  a.width = static_cast<uint8_t>(grid.width);
  a.height = static_cast<uint8_t>(grid.height);
  a.cells = grid.cells;
  a.info = mapInfoOf(map, x, y, content);
  return encodeSub(toClient::notMap::MAP_GRID, a, width);
}

ByteArray characterEnters(const CharacterView& v, LongWidth width) {
  const auto& c = *v.record;
  CharacterEnter e;
  e.charId = c.id;
  e.record.clevel = 1;
  e.record.cgender = c.gender;
  e.record.nClass = c.gender;
  e.record.head = c.head;
  e.record.cName = c.name;
  e.record.cHP = e.record.cHPFull = START_HP;
  e.record.body = c.body;
  e.record.leg = c.leg;
  e.record.cx = v.x;
  e.record.cy = v.y;
  return encode(e, width);
}

ByteArray characterMoves(int32_t id, int16_t x, int16_t y) { return encode(CharacterMove{id, x, y}); }

ByteArray characterLeaves(int32_t id) { return oneInt(id); }

ByteArray chat(int32_t id, const std::string& message) { return encode(ChatLine{id, message}); }

ByteArray zoneList(const std::vector<int>& playersPerZone, int capacity) {
  ZoneList list;
  for (size_t zone = 0; zone < playersPerZone.size(); ++zone)
    list.zones.push_back({static_cast<int8_t>(zone), static_cast<uint8_t>(playersPerZone[zone]), static_cast<uint8_t>(capacity)});
  return encode(list);
}

ByteArray npcDialog(int16_t npcId, const std::string& message, const std::vector<std::string>& options) {
  return encode(NpcDialog{npcId, message, options});
}

}  // namespace kvo::server

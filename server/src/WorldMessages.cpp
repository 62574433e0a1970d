/*
 * Turns world state into the bytes that clients read. Most functions copy values out of a
 * character record, a zone or their plain arguments into a wire struct, narrow them to the field
 * widths of the protocol, and hand the struct to encode or encodeSub; a few small payloads are
 * written straight through a myWriter. Nothing is sent and no state is kept here: each call
 * returns a finished payload, a snapshot of the moment it was built. Functions taking a LongWidth
 * pass it on to the encoder, so it has to be the width the receiving clients expect.
 */
#include "WorldMessages.h"

#include "Bag.h"
#include "Stats.h"
#include "wire/messages/CharacterRecord.h"
#include "wire/messages/Login.h"
#include "wire/messages/OwnCharacter.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

using namespace messages;

ItemRecord startingItem(int16_t templateId, int32_t quantity) {
  ItemRecord item;
  item.templateId = templateId;
  item.quantity = quantity;
  return item;
}

// The items of the content whose template passes keep, quantity each.
template <typename Keep>
std::vector<ItemRecord> itemsWhere(const formats::GameContent& content, int32_t quantity, Keep keep) {
  // The position in content.items is the template id itself. isItem is asked first, so keep never
  // sees a slot that holds no item.
  std::vector<ItemRecord> out;
  for (size_t i = 0; i < content.items.size(); ++i)
    if (content.isItem(static_cast<int>(i)) && keep(content.items[i])) out.push_back(startingItem(static_cast<int16_t>(i), quantity));
  return out;
}

// Payload of a single 32-bit value; empty if the writer yields no data.
ByteArray oneInt(int32_t value) {
  myWriter w;
  w.writeInt(value);
  return w.getData().value_or(ByteArray{});
}

}  // namespace

ByteArray loginFailed(const std::string& reason) { return encode(LoginAnswer{false, reason}); }

ByteArray loginOk() { return encode(LoginAnswer{true, {}}); }

ByteArray dataVersions(int8_t vsData, int8_t vsMap, int8_t vsSkill, int8_t vsItem, bool guest) {
  return encodeSub(toClient::notMap::DATA_VERSIONS, DataVersions{vsData, vsMap, vsSkill, vsItem, guest});
}

// Entries keep the order of the input, and each pointer is dereferenced unchecked, so none may be
// null.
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

// The sub-command is the whole payload; no fields follow it.
ByteArray pong() { return {toClient::notLogin::PONG}; }

// The wait travels as a signed 16-bit number, so seconds has to stay within 32767.
ByteArray loginQueue(int seconds) {
  myWriter w;
  w.writeShort(static_cast<int16_t>(seconds));
  return w.getData().value_or(ByteArray{});
}

// The gender doubles as the class: it fills nClass and indexes content.classes, so it must be a
// valid index there before this is called.
ByteArray ownCharacter(const CharacterRecord& c, const formats::GameContent& content, int64_t serverSeconds) {
  OwnCharacter o;
  o.charID = c.id;
  o.cgender = c.gender;
  o.head = c.head;
  o.cName = c.name;
  o.cPower = c.power;
  o.nClass = c.gender;
  // One entry per skill of the class, holding the id of its first level. A skill without levels
  // still adds a 0, which keeps the list aligned with the order of the class's skills.
  for (const auto& s : content.classes[static_cast<size_t>(c.gender)].skills)
    o.skills.push_back(s.levels.empty() ? 0 : s.levels.front().id);
  o.cTypePk = c.play.pkType;
  o.xu = c.play.gold;
  o.luongKhoa = 0;
  o.luong = c.play.gems;
  // Body: the starting shirt and trousers of the gender.
  o.body = itemsWhere(content, 1, [&c](const auto& t) { return (t.type == 0 || t.type == 1) && t.gender == c.gender; });
  o.bag = bagRecords(c.play.bag, content);
  o.infoHead = c.head;
  o.infoBody = c.body;
  o.infoLeg = c.leg;
  o.serverSeconds = static_cast<int32_t>(serverSeconds);
  return encodeSub(toClient::subCommand::OWN_CHARACTER, o);
}

// Hit points, mana, damage, defence and criticals are worked out from power and what the character
// has raised, not read from the record; current HP and MP do come from the record. Base and full
// fields get the same figure because statsFor gives one value for each.
ByteArray ownStats(const CharacterRecord& c, LongWidth width) {
  const Stats stats = statsFor(c.power, c.play.raised);
  OwnStats s;
  s.cHPGoc = s.cHPFull = stats.hpFull;
  s.cMPGoc = s.cMPFull = stats.mpFull;
  s.cHP = c.play.hp;
  s.cMP = c.play.mp;
  s.cDamGoc = s.cDamFull = stats.damage;
  s.cspeedGoc = 5;
  s.hpFrom1000TiemNang = 20;
  s.mpFrom1000TiemNang = 20;
  s.damFrom1000TiemNang = 1;
  s.cDefull = stats.defence;
  s.cCriticalFull = stats.criticalPercent;
  s.cTiemNang = c.play.potential;
  s.expForOneAdd = 1;
  s.cDefGoc = stats.defence;
  s.cCriticalGoc = stats.criticalPercent;
  return encode(s, width);
}

// The position is passed in rather than looked up, so the payload can be built for a character
// that has not joined the zone yet. The map id goes out as an unsigned byte (200 stays 200), the
// zone number as a signed one, which is why World stops at 127 zones.
ByteArray mapEntry(const Zone& zone, int16_t x, int16_t y, LongWidth width) {
  const auto& map = zone.map();
  MapEntry e;
  e.mapID = static_cast<uint8_t>(map.id);
  e.planetID = static_cast<int8_t>(map.planet);
  e.tileID = static_cast<int8_t>(map.tileSet);
  e.bgID = static_cast<int8_t>(map.planet);  // background set
  e.mapName = map.name;
  e.zoneID = static_cast<int8_t>(zone.number());
  e.info = zone.mapInfo(x, y);
  return encode(e, width);
}

ByteArray mapGrid(const formats::MapGrid& grid, const Zone& zone, int16_t x, int16_t y, LongWidth width) {
  MapGridAnswer a;
  // Each dimension has one unsigned byte, so a grid can be at most 255 cells wide and 255 high.
  a.width = static_cast<uint8_t>(grid.width);
  a.height = static_cast<uint8_t>(grid.height);
  a.cells = grid.cells;
  a.info = zone.mapInfo(x, y);
  return encodeSub(toClient::notMap::MAP_GRID, a, width);
}

// The view's record must be set, as its default is null. The position comes from the view, the
// level from the power.
ByteArray characterEnters(const CharacterView& v, LongWidth width) {
  const auto& c = *v.record;
  CharacterEnter e;
  e.charId = c.id;
  const Stats stats = statsFor(c.power);
  e.record.clevel = static_cast<int8_t>(stats.level);
  e.record.cTypePk = c.play.pkType;
  e.record.cgender = c.gender;
  e.record.nClass = c.gender;
  e.record.head = c.head;
  e.record.cName = c.name;
  e.record.cHP = c.play.hp;
  e.record.cHPFull = stats.hpFull;
  e.record.body = c.body;
  e.record.leg = c.leg;
  e.record.cx = v.x;
  e.record.cy = v.y;
  return encode(e, width);
}

ByteArray characterMoves(int32_t id, int16_t x, int16_t y) { return encode(CharacterMove{id, x, y}); }

ByteArray characterLeaves(int32_t id) { return oneInt(id); }

ByteArray chat(int32_t id, const std::string& message) { return encode(ChatLine{id, message}); }

// A zone's number is its index in the vector, so empty zones need their entry too. Counts {3, 0,
// 7} with capacity 15 become (0, 3, 15), (1, 0, 15), (2, 7, 15).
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

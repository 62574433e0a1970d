/*
 * Turns the server's map messages into a map the player stands on. A map entry and a grid answer
 * both empty the old lists, take a grid (packaged or sent) and pass on to loadInfoMap, which
 * decodes the information, applies it to the shared model and lets loadCurrMap bring the character
 * in. An exception in those steps leads to fixBlackScreen, which enters with whatever the model
 * holds by then. Tile sets arrive separately and only replace the tables in the tile map. World's
 * isLoadingMap is raised at the start and lowered by loadInfoMap or fixBlackScreen.
 */
#include "protocol/MapLoader.h"

#include <cstdlib>
#include <exception>
#include <sstream>

#include "platform/base/mSystem.h"
#include "protocol/ClientPort.h"
#include "protocol/GameData.h"
#include "protocol/Service.h"
#include "wire/Message.h"
#include "wire/messages/MapInfo.h"
#include "world/BgItem.h"
#include "world/BossMob.h"
#include "world/MagicTree.h"
#include "world/MapState.h"
#include "world/MotionStep.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int NPC_MAGIC_TREE = 4;
// These ids choose a class of their own in makeMob, whatever the entry's isBoss says.
constexpr int MOB_BIG_BOSS = 70, MOB_BACH_TUOC = 71, MOB_BIG_BOSS2 = 72;
constexpr int EFFECT_TYPE_LOCK = 10;
// With a map 1000 pixels high, a character arriving at cy 900 or lower down is lifted and moved 0
// to 80 pixels along x.
constexpr int LIFT_MARGIN = 100;
constexpr int LIFT_SHIFT_MAX = 80;

// "1..2" gives an empty middle part, which parseInt later refuses; a single trailing dot adds no
// part, and an empty text gives none.
std::vector<std::string> splitDots(const std::string& value) {
  std::vector<std::string> parts;
  std::stringstream in(value);
  std::string part;
  while (std::getline(in, part, '.')) parts.push_back(part);
  return parts;
}

// Whole decimal integer or nothing: a server value like "12x" is refused, not half-read.
bool parseInt(const std::string& text, int32_t& out) {
  // Eleven characters are enough for the longest int32 value, -2147483648.
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Text left over after the digits refuses the value. On refusal out keeps what it held.
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The template id is looked at first; isBoss only decides between NewBoss and a plain Mob for the
// remaining ids.
std::shared_ptr<Mob> makeMob(int templateId, bool isBoss) {
  switch (templateId) {
    case MOB_BIG_BOSS: return std::make_shared<BigBoss>();
    case MOB_BACH_TUOC: return std::make_shared<BachTuoc>();
    case MOB_BIG_BOSS2: return std::make_shared<BigBoss2>();
    default: return isBoss ? std::make_shared<NewBoss>() : std::make_shared<Mob>();
  }
}

// The template of that id; an unknown id gets a named stand-in so the NPC still shows.
std::shared_ptr<const NpcTemplate> npcTemplateOf(const World& world, int id) {
  if (id < static_cast<int>(world.arrNpcTemplate.size()) && world.arrNpcTemplate[id])
    return world.arrNpcTemplate[static_cast<size_t>(id)];
  auto t = std::make_shared<NpcTemplate>();
  t->npcTemplateId = id;
  t->name = "NPC " + std::to_string(id);
  return t;
}

}  // namespace

void MapEffects::clear() {
  vEff.clear();
  vBgEffect.clear();
  newEff.clear();
  isFog = false;
  nCloud = 0;
}

// The model and outbox are bundles of references, so what they point to must outlive the loader.
// dispatchHeld is kept as a reference too and is read anew at each arrival.
MapLoader::MapLoader(Model model, Outbox out, GameData& gameData,
                     const std::atomic<bool>& dispatchHeld)
    : model_(std::move(model)), out_(out), gameData_(gameData), dispatchHeld_(dispatchHeld) {}

// Must run before anything of the new map is read, because the apply steps only append to these
// lists.
void MapLoader::beginLoading() {
  model_.world.isLoadingMap = true;
  out_.client.beginMapLoading();
  model_.map.resetAllvector();
  model_.tileMap.vGo.removeAllElements();
  model_.popUps.vPopups.removeAllElements();
}

void MapLoader::onMapEntry(Message& msg) {
  beginLoading();
  myReader& d = msg.reader();
  TileMap& tm = model_.tileMap;
  tm.mapID = d.readUnsignedByte();
  tm.planetID = d.readByte();
  tm.tileID = d.readByte();
  tm.bgID = d.readByte();
  tm.typeMap = d.readByte();
  tm.mapName = d.readUTF();
  tm.zoneID = d.readByte();
  // The packaged grid is chosen by the mapID just read, and it has to be in place before
  // loadInfoMap, whose steps use the map's size.
  tm.loadMapFromResource(tm.mapID);
  loadInfoMap(msg);
  readDoubleFlag(msg);
  out_.client.snapCamera();
}

void MapLoader::onMapTemplate(Message& msg) {
  // The map information re-lists every exit, monster and NPC: start from empty lists so
  // a repeated answer does not show everything twice.
  beginLoading();
  TileMap& tm = model_.tileMap;
  tm.clearGrid();
  myReader& d = msg.reader();
  const int width = d.readUnsignedByte();
  const int height = d.readUnsignedByte();
  // Both sides are unsigned bytes, so the product is at most 65025 and cannot overflow.
  const int cells = width * height;
  // Checked before the grid is allocated and read: 100 x 50 needs 5000 bytes still in the message,
  // otherwise the grid is refused as a whole.
  if (cells > d.available())
    throw StreamError("map grid " + std::to_string(width) + "x" + std::to_string(height) +
                      " needs " + std::to_string(cells) + " bytes, only " +
                      std::to_string(d.available()) + " sent");
  std::vector<uint8_t> grid(static_cast<size_t>(cells));
  for (auto& cell : grid) cell = static_cast<uint8_t>(d.readUnsignedByte());
  tm.setGrid(width, height, grid);
  loadInfoMap(msg);
  readDoubleFlag(msg);
}

// The flag follows the map information in the message, so it can only be read after loadInfoMap.
// Any value but 0 counts as set.
void MapLoader::readDoubleFlag(Message& msg) {
  model_.tileMap.isMapDouble = msg.reader().readByte() != 0;
}

// The two tables run in parallel: types[s][g] holds the flags for the graphics listed in
// indexes[s][g].
void MapLoader::onTileSets(Message& msg) {
  myReader& d = msg.reader();
  TileMap& tm = model_.tileMap;
  std::vector<std::vector<int32_t>> types;
  std::vector<std::vector<std::vector<int32_t>>> indexes;
  const int sets = d.readByte();
  for (int s = 0; s < sets; ++s) {
    const int groups = d.readByte();
    std::vector<int32_t> flags;
    std::vector<std::vector<int32_t>> graphics;
    for (int g = 0; g < groups; ++g) {
      flags.push_back(d.readInt());
      const int count = d.readByte();
      std::vector<int32_t> list;
      for (int k = 0; k < count; ++k) list.push_back(d.readByte());
      graphics.push_back(std::move(list));
    }
    types.push_back(std::move(flags));
    indexes.push_back(std::move(graphics));
  }
  // Only a complete message replaces the sets in use.
  tm.tileType = std::move(types);
  tm.tileIndex = std::move(indexes);
}

// The whole map information is read before any of it is used: a damaged one leaves the
// lists empty, not half filled.
void MapLoader::loadInfoMap(Message& msg) {
  try {
    messages::MapInfo info;
    // The message itself says whether its long values were sent as ints; a wrong width would shift
    // every field after the first such value.
    info.read(msg.reader(), messages::longWidth(msg.longAsInt()));
    applyInfo(info);
    model_.tileMap.bgType = info.bgType;
    loadCurrMap(info.teleport3);
  } catch (const std::exception& e) {
    // Failures while applying the information or loading the map end up here as well, not only
    // read errors.
    mSystem::logLoiNong("Controller.loadInfoMap", e.what());
    fixBlackScreen();
    return;
  }
  model_.world.isLoadingMap = false;
  out_.client.mapEntered();
}

void MapLoader::fixBlackScreen() {
  try {
    // With 0, arrive plays no teleport beam and the camera gets -1 for both coordinates.
    loadCurrMap(0);
  } catch (const std::exception& e) {
    // A second failure is only logged, so the steps below still end the loading state.
    mSystem::logLoiNong("AutoXmap.FixBlackScreen", e.what());
  }
  // The game screen becoming current already ended the wait; otherwise end it here.
  if (model_.world.isLoadingMap) {
    out_.server.finishLoadMap();
    model_.world.isLoadingMap = false;
  }
  out_.client.endMapLoading();
}

void MapLoader::applyInfo(const messages::MapInfo& info) {
  if (out_.client.zoomLevel() == 1) gameData_.clearSmallImages();
  // Comes before addMobs, which puts the character's own mob at this position.
  placeOwnCharacter(info.cx, info.cy);
  for (const auto& e : info.exits)
    Waypoint::create(model_.tileMap, model_.popUps, model_.world.myCharz()->cgender, e.minX, e.minY,
                     e.maxX, e.maxY, e.isEnter, e.isOffline, e.name);
  addMobs(info.mobs);
  addNpcs(info.npcs);
  addItems(info.items);
  const TileMap& tm = model_.tileMap;
  // Low graphics hides background items and effects, except on isVoDaiMap maps and maps 45 to 48.
  const bool show = !out_.client.lowGraphic() || tm.isVoDaiMap() || (tm.mapID >= 45 && tm.mapID <= 48);
  placeBgItems(info.bgItems, show);
  // Cleared even when nothing is shown, so the last map's effects do not stay; it must precede the
  // loop, which appends.
  effects.clear();
  if (show)
    for (const auto& [key, value] : info.effects) keyValueAction(key, value);
}

void MapLoader::placeOwnCharacter(int16_t x, int16_t y) {
  auto me = model_.world.myCharz();
  // Every copy of the position is set together, so none still holds a place on the old map.
  me->cx = me->cxSend = me->cxFocus = x;
  me->cy = me->cySend = me->cyFocus = y;
  me->xSd = me->cx;
  me->ySd = me->cy;
  const int pxw = model_.tileMap.pxw;
  // On a map 1000 wide, x 0 to 100 gives cdir 1 and x 900 to 1000 gives -1; in between the old
  // direction stays. On a map narrower than 200 the left edge wins where both ranges overlap.
  if (me->cx >= 0 && me->cx <= 100)
    me->cdir = 1;
  else if (me->cx >= pxw - 100 && me->cx <= pxw)
    me->cdir = -1;
}

void MapLoader::addMobs(const std::vector<messages::MobEntry>& mobs) {
  World& world = model_.world;
  MapState& map = model_.map;
  for (size_t i = 0; i < mobs.size(); ++i) {
    const auto& e = mobs[i];
    const int index = static_cast<int>(i);
    auto mob = makeMob(e.templateId, e.isBoss);
    // A mob's id is its position in the message's list, so entries must not be skipped or
    // reordered here.
    mob->mobId = index;
    mob->templateId = e.templateId;
    mob->isDisable = e.isDisable;
    mob->isDontMove = e.isDontMove;
    mob->isFire = e.isFire;
    mob->isIce = e.isIce;
    mob->isWind = e.isWind;
    mob->sys = e.sys;
    mob->hp = e.hp;
    mob->level = e.level;
    mob->maxHp = e.maxHp;
    mob->pointx = e.pointx;
    mob->pointy = e.pointy;
    mob->x = mob->xFirst = e.pointx;
    mob->y = mob->yFirst = e.pointy;
    mob->status = e.status;
    mob->levelBoss = e.levelBoss;
    mob->isBoss = e.isBoss;
    // The type comes from the template; a mob without one stays on its sent point.
    const MobTemplate* t = mob->getTemplate(world.arrMobTemplate);
    if (t && t->type != Mob::TYPE_DUNG) {
      // Spread a moving pack so its members do not start stacked on one pixel.
      mob->x += 10 - index % 20;
      // Index 0 moves by +10, index 10 by 0, index 19 by -9, and index 20 starts again at +10.
      // Only x changes; xFirst keeps the sent point. Every third mob gets dir -1.
      mob->dir = index % 3 == 0 ? -1 : 1;
    }
    mob->isMobMe = false;
    map.vMob.addElement(mob);
  }
  auto me = world.myCharz();
  // The own mob is not in the server's list. It is put back beside the character unless a mob with
  // its id is already on the map.
  if (me->mobMe && !map.findMobInMap(me->mobMe->mobId)) {
    me->mobMe->x = me->cx;
    me->mobMe->y = me->cy;
    map.vMob.addElement(me->mobMe);
  }
}

void MapLoader::addNpcs(const std::vector<messages::NpcEntry>& npcs) {
  World& world = model_.world;
  for (size_t i = 0; i < npcs.size(); ++i) {
    const auto& e = npcs[i];
    std::shared_ptr<Npc> npc;
    if (e.templateId == NPC_MAGIC_TREE)
      npc = std::make_shared<MagicTree>();
    else
      npc = std::make_shared<Npc>();
    // As with mobs, the id is the position in the list, not the template id.
    npc->npcId = static_cast<int32_t>(i);
    npc->npcStatus = e.status;
    npc->cx = e.cx;
    npc->cy = e.cy;
    npc->xSd = e.cx;
    npc->ySd = e.cy;
    npc->avatar = e.avatar;
    npc->template_ = npcTemplateOf(world, e.templateId);
    npc->cName = npc->template_->name;
    npc->head = static_cast<int16_t>(npc->template_->headId);  // an NPC wears its template's look
    npc->body = static_cast<int16_t>(npc->template_->bodyId);
    npc->leg = static_cast<int16_t>(npc->template_->legId);
    model_.map.vNpc.addElement(npc);
    // Asked for only once the tree is in vNpc.
    if (e.templateId == NPC_MAGIC_TREE) out_.server.magicTree(2);
  }
}

void MapLoader::addItems(const std::vector<messages::GroundItemEntry>& items) {
  MapState& map = model_.map;
  for (const auto& e : items) {
    // The first entry with an itemMapID wins; a repeat would lie on the ground twice.
    if (map.findItemMap(e.itemMapID)) continue;
    map.vItemMap.addElement(std::make_shared<ItemMap>(
        e.playerId, e.itemMapID, model_.world.itemTemplates.get(e.templateId), e.x, e.y, e.r));
  }
}

void MapLoader::placeBgItems(const std::vector<messages::BgItemEntry>& items, bool show) {
  TileMap& tm = model_.tileMap;
  BgItemImages& cache = model_.bgItemImages;
  // The old map's items go in every case, or a low-graphics map would show them.
  tm.vCurrItem.removeAllElements();
  if (!show) return;
  if (out_.client.zoomLevel() == 1) cache.clear();
  // Refilled by placeBgItem, so when cleanUp runs the list names exactly the images this map uses.
  cache.vKeysNew.clear();
  for (size_t i = 0; i < items.size(); ++i)
    placeBgItem(items[i].templateId, items[i].x, items[i].y, static_cast<int>(i));
  cache.cleanUp();
}

void MapLoader::placeBgItem(int templateId, int x, int y, int position) {
  TileMap& tm = model_.tileMap;
  const BgItem* t = tm.getBIById(templateId);
  // An unknown template is skipped, but its position still counts for the mirroring of later
  // items.
  if (!t) return;
  auto item = std::make_shared<BgItem>();
  item->id = templateId;
  item->idImage = t->idImage;
  item->dx = t->dx;
  item->dy = t->dy;
  item->layer = t->layer;
  // Positions are sent in tiles: x 12 with a tile size of 24 becomes pixel 288.
  item->x = x * tm.size;
  item->y = y * tm.size;
  const bool mirrorPairs = tm.mapID != 45 && tm.isExistMoreOne(templateId);
  // Odd list positions get trans 2, but only for a template that isExistMoreOne reports, and never
  // on map 45.
  item->trans = mirrorPairs && position % 2 == 1 ? 2 : 0;
  loadBgItemImage(item->idImage);
  BgItemImages& cache = model_.bgItemImages;
  const std::string key = BgItemImages::keyOf(item->idImage);
  // Several items may share one image; its key is listed once.
  if (std::find(cache.vKeysNew.begin(), cache.vKeysNew.end(), key) == cache.vKeysNew.end())
    cache.vKeysNew.push_back(key);
  tm.vCurrItem.addElement(item);
}

// Looks in the cache, then in the stored records (zoom above 1 only), then in the packaged
// pictures, and asks the server last.
void MapLoader::loadBgItemImage(int16_t idImage) {
  BgItemImages& cache = model_.bgItemImages;
  const std::string key = BgItemImages::keyOf(idImage);
  if (cache.has(key)) return;
  std::optional<Image> image;
  if (out_.client.zoomLevel() > 1) image = gameData_.storedBgItemImage(idImage);
  if (!image) image = out_.client.loadImage("/mapBackGround/" + key + ".png");
  if (!image) {
    // Shown blank until the server's picture arrives (-32).
    image = Image();
    out_.server.getBgTemplate(idImage);
  }
  // The blank goes into the cache like a real picture, so the items using it have something to
  // draw meanwhile.
  cache.imgNew[key] = std::make_shared<Image>(*image);
  cache.vKeysLast.push_back(key);
}

// Keys other than these two are ignored. At graphics 1 an "eff" is dropped while a "beff" is still
// added.
void MapLoader::keyValueAction(const std::string& key, const std::string& value) {
  if (key == "eff") {
    if (graphics > 0) return;
    addMapEffect(value);
  } else if (key == "beff") {
    if (graphics > 1) return;
    int32_t id = 0;
    if (parseInt(value, id))
      effects.vBgEffect.push_back(id);
    else
      mSystem::warn("map effect beff: bad value \"" + value + "\"");
  }
}

void MapLoader::addMapEffect(const std::string& value) {
  const auto parts = splitDots(value);
  std::vector<int32_t> n(parts.size());
  bool ok = parts.size() >= 4;
  // One unreadable part refuses the whole effect: "5.1.300.x" adds nothing.
  for (size_t i = 0; ok && i < parts.size(); ++i) ok = parseInt(parts[i], n[i]);
  if (!ok) {
    mSystem::warn("map effect eff: bad value \"" + value + "\"");
    return;
  }
  MapEffect e;
  e.id = n[0];
  e.layer = n[1];
  e.x = n[2];
  e.y = n[3];
  // loop and loopCount are taken only as a pair; a lone fifth part is parsed but not used.
  if (n.size() >= 6) {
    e.loop = n[4];
    e.loopCount = n[5];
  }
  if (n.size() >= 7) e.typeEff = n[6];
  if (n.size() >= 8) e.indexFrom = n[7];
  if (n.size() >= 9) e.indexTo = n[8];
  effects.vEff.push_back(e);
}

void MapLoader::loadCurrMap(int8_t teleport3) {
  MapState& map = model_.map;
  World& world = model_.world;
  TileMap& tm = model_.tileMap;
  auto me = world.myCharz();
  map.auto_ = 0;
  map.isChangeZone = false;
  map.lockTick = 0;
  out_.client.stopPanelsAndSound();

  // teleport3 1 passes the character's cx and 0, teleport3 0 passes -1 and -1, and other values
  // pass -1 and 0.
  out_.client.placeCamera(teleport3 == 1 ? me->cx : -1, teleport3 == 0 ? -1 : 0);
  // Without a loaded map there is nothing to enter, so the client exits and the arrival steps are
  // skipped.
  if (!tm.loadMap(tm.tileID)) {
    out_.client.exitClient();
    return;
  }

  // Movement, path, focus and skill from the old map are dropped, and the character starts out
  // falling.
  me->cvx = 0;
  me->statusMe = Char::A_FALL;
  me->hasCurrentMovePoint = false;
  me->vMovePoints.removeAllElements();
  me->clearFocus();
  me->skillPaintIndex = -1;
  out_.client.clearPointer();

  if (me->cy >= tm.pxh - LIFT_MARGIN) {
    me->isFlyUp = true;
    // The remainder by 81 gives a shift of 0 to 80 pixels.
    me->cx += std::abs(static_cast<int>(random_() % (LIFT_SHIFT_MAX + 1)));
    // takeMoveReport may return nothing, and then no position is sent.
    if (auto report = takeMoveReport(world, map, tm, dispatchHeld_)) out_.server.charMove(*report);
  }

  // Worked out anew from the character's effects: a lock effect still running keeps the keys
  // locked across the map change.
  world.isLockKey = false;
  for (const auto& eff : me->vEff)
    if (eff.type == EFFECT_TYPE_LOCK) world.isLockKey = true;
  out_.client.clearKeys();
  me->dHP = me->cHP;
  world.ischangingMap = false;
  out_.client.showGameScreen();
  arrive(teleport3);
  out_.client.showMapNotice(tm.mapName, tm.zoneID);
}

// The beam needs cy of 10 or less. teleport3 1 colours it by the character's cgender, while a
// value such as 3 is used as the colour itself; 0 and 2 play none, and 2 makes a hidden character
// visible again.
void MapLoader::arrive(int8_t teleport3) {
  auto me = model_.world.myCharz();
  if (me->cy <= 10 && teleport3 != 0 && teleport3 != 2) {
    const int planet = teleport3 == 1 ? me->cgender : teleport3;
    WorldEvent beam;
    beam.kind = WorldEvent::Kind::Animation;
    beam.id = WorldEvent::ANIM_TELEPORT_ARRIVE;
    beam.x = me->cx;
    beam.y = me->cy;
    beam.charId = me->charID;
    beam.color = planet;
    model_.map.addEvent(std::move(beam));
    me->isTeleport = true;
  } else if (teleport3 == 2) {
    me->isHide = false;
  }
}

}  // namespace kvo

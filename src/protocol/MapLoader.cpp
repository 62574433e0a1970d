#include "protocol/MapLoader.h"

#include <cstdlib>
#include <exception>
#include <sstream>

#include "automation/AutoXmap.h"
#include "automation/ModFunc.h"
#include "platform/mGraphics.h"
#include "platform/mSystem.h"
#include "protocol/GameData.h"
#include "wire/Message.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "text/mResources.h"
#include "world/BgItem.h"
#include "world/BossMob.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"
#include "world/MotionStep.h"
#include "protocol/Controller.h"
#include "world/MagicTree.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int NPC_MAGIC_TREE = 4;
constexpr int MOB_BIG_BOSS = 70, MOB_BACH_TUOC = 71, MOB_BIG_BOSS2 = 72;
constexpr int EFFECT_TYPE_LOCK = 10;
constexpr int LIFT_MARGIN = 100;
constexpr int LIFT_SHIFT_MAX = 80;

std::vector<std::string> splitDots(const std::string& value) {
  std::vector<std::string> parts;
  std::stringstream in(value);
  std::string part;
  while (std::getline(in, part, '.')) parts.push_back(part);
  return parts;
}

// Whole decimal integer or nothing: a server value like "12x" is refused, not half-read.
bool parseInt(const std::string& text, int32_t& out) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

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

void MapLoader::beginLoading() {
  GameCanvas& canvas = main_.gameCanvas();
  canvas.timeBreakLoading = mSystem::currentTimeMillis() + LOADING_BREAK_MS;
  main_.world().isLoadingMap = true;
  canvas.isLoading = true;
  main_.mapState().resetAllvector();
  canvas.endDlg();
  main_.tileMap().vGo.removeAllElements();
  main_.popUps().vPopups.removeAllElements();
}

void MapLoader::onMapEntry(Message& msg) {
  beginLoading();
  myReader& d = msg.reader();
  TileMap& tm = main_.tileMap();
  tm.mapID = d.readUnsignedByte();
  tm.planetID = d.readByte();
  tm.tileID = d.readByte();
  tm.bgID = d.readByte();
  tm.typeMap = d.readByte();
  tm.mapName = d.readUTF();
  tm.zoneID = d.readByte();
  tm.loadMapFromResource(tm.mapID);
  loadInfoMap(msg);
  readDoubleFlag(msg);
  GameScr& scr = main_.gameScr();
  scr.cmx = scr.cmtoX;
  scr.cmy = scr.cmtoY;
}

void MapLoader::onMapTemplate(Message& msg) {
  // The map information re-lists every exit, monster and NPC: start from empty lists so
  // a repeated answer does not show everything twice.
  beginLoading();
  TileMap& tm = main_.tileMap();
  tm.clearGrid();
  myReader& d = msg.reader();
  const int width = d.readUnsignedByte();
  const int height = d.readUnsignedByte();
  const int cells = width * height;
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

void MapLoader::readDoubleFlag(Message& msg) {
  main_.tileMap().isMapDouble = msg.reader().readByte() != 0;
}

void MapLoader::onTileSets(Message& msg) {
  myReader& d = msg.reader();
  TileMap& tm = main_.tileMap();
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

void MapLoader::loadInfoMap(Message& msg) {
  try {
    readInfo(msg);
    main_.tileMap().bgType = msg.reader().readByte();
    loadCurrMap(msg.reader().readByte());
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Controller.loadInfoMap", e.what());
    main_.autoXmap().FixBlackScreen();
    return;
  }
  main_.world().isLoadingMap = false;
  main_.modFunc().canUpdate = true;
}

void MapLoader::fixBlackScreen() {
  try {
    loadCurrMap(0);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("AutoXmap.FixBlackScreen", e.what());
  }
  // The game screen becoming current already ended the wait; otherwise end it here.
  if (main_.world().isLoadingMap) {
    main_.service().finishLoadMap();
    main_.world().isLoadingMap = false;
  }
  main_.gameCanvas().isLoading = false;
}

// The list counts of the map information are taken as 0 to 255: monster messages address
// monsters by an unsigned index, and a busy map lists more than 127 ground items.
void MapLoader::readInfo(Message& msg) {
  if (main_.g().zoomLevel == 1) main_.gameData().clearSmallImages();
  readOwnPosition(msg);
  readExits(msg);
  readMobs(msg);
  readNpcs(msg);
  readItems(msg);
  const TileMap& tm = main_.tileMap();
  const bool show = !main_.gameCanvas().lowGraphic || tm.isVoDaiMap() ||
                    (tm.mapID >= 45 && tm.mapID <= 48);
  readBgItems(msg, show);
  readEffects(msg, show);
}

void MapLoader::readOwnPosition(Message& msg) {
  myReader& d = msg.reader();
  auto me = main_.world().myCharz();
  me->cx = me->cxSend = me->cxFocus = d.readShort();
  me->cy = me->cySend = me->cyFocus = d.readShort();
  me->xSd = me->cx;
  me->ySd = me->cy;
  const int pxw = main_.tileMap().pxw;
  if (me->cx >= 0 && me->cx <= 100)
    me->cdir = 1;
  else if (me->cx >= pxw - 100 && me->cx <= pxw)
    me->cdir = -1;
}

void MapLoader::readExits(Message& msg) {
  myReader& d = msg.reader();
  const int count = d.readUnsignedByte();
  for (int i = 0; i < count; ++i) {
    const int16_t minX = d.readShort(), minY = d.readShort();
    const int16_t maxX = d.readShort(), maxY = d.readShort();
    const bool isEnter = d.readBool(), isOffline = d.readBool();
    const std::string name = d.readUTF();
    Waypoint::create(main_.tileMap(), main_.popUps(), main_.world().myCharz()->cgender, minX, minY,
                     maxX, maxY, isEnter, isOffline, name);
  }
}

void MapLoader::readMobs(Message& msg) {
  myReader& d = msg.reader();
  World& world = main_.world();
  MapState& scr = main_.mapState();
  const int count = d.readUnsignedByte();
  for (int i = 0; i < count; ++i) {
    const bool isDisable = d.readBool(), isDontMove = d.readBool(), isFire = d.readBool();
    const bool isIce = d.readBool(), isWind = d.readBool();
    const int templateId = d.readUnsignedByte();
    const int sys = d.readByte();
    const int64_t hp = msg.readLong();
    const int8_t level = d.readByte();
    const int64_t maxHp = msg.readLong();
    const int16_t pointx = d.readShort(), pointy = d.readShort();
    const int8_t status = d.readByte();
    const int8_t levelBoss = d.readByte();
    const bool isBoss = d.readBool();

    auto mob = makeMob(templateId, isBoss);
    mob->mobId = i;
    mob->templateId = templateId;
    mob->isDisable = isDisable;
    mob->isDontMove = isDontMove;
    mob->isFire = isFire;
    mob->isIce = isIce;
    mob->isWind = isWind;
    mob->sys = sys;
    mob->hp = hp;
    mob->level = level;
    mob->maxHp = maxHp;
    mob->pointx = pointx;
    mob->pointy = pointy;
    mob->x = mob->xFirst = pointx;
    mob->y = mob->yFirst = pointy;
    mob->status = status;
    mob->levelBoss = levelBoss;
    mob->isBoss = isBoss;
    const MobTemplate* t = mob->getTemplate(world.arrMobTemplate);
    if (t && t->type != Mob::TYPE_DUNG) {
      // Spread a moving pack so its members do not start stacked on one pixel.
      mob->x += 10 - i % 20;
      mob->dir = i % 3 == 0 ? -1 : 1;
    }
    mob->isMobMe = false;
    scr.vMob.addElement(mob);
  }
  auto me = world.myCharz();
  if (me->mobMe && !scr.findMobInMap(me->mobMe->mobId)) {
    me->mobMe->x = me->cx;
    me->mobMe->y = me->cy;
    scr.vMob.addElement(me->mobMe);
  }
}

void MapLoader::readNpcs(Message& msg) {
  myReader& d = msg.reader();
  World& world = main_.world();
  MapState& scr = main_.mapState();
  const int count = d.readUnsignedByte();
  for (int i = 0; i < count; ++i) {
    const int8_t status = d.readByte();
    const int16_t cx = d.readShort(), cy = d.readShort();
    const int templateId = d.readUnsignedByte();
    const int16_t avatar = d.readShort();
    std::shared_ptr<Npc> npc;
    if (templateId == NPC_MAGIC_TREE)
      npc = std::make_shared<MagicTree>();
    else
      npc = std::make_shared<Npc>();
    npc->npcId = i;
    npc->npcStatus = status;
    npc->cx = cx;
    npc->cy = cy;
    npc->xSd = cx;
    npc->ySd = cy;
    npc->avatar = avatar;
    npc->template_ = npcTemplateOf(world, templateId);
    npc->cName = npc->template_->name;
    scr.vNpc.addElement(npc);
    if (templateId == NPC_MAGIC_TREE) main_.service().magicTree(2);
  }
}

void MapLoader::readItems(Message& msg) {
  myReader& d = msg.reader();
  World& world = main_.world();
  MapState& scr = main_.mapState();
  const int count = d.readUnsignedByte();
  for (int i = 0; i < count; ++i) {
    const int16_t itemMapID = d.readShort(), templateId = d.readShort();
    const int16_t x = d.readShort(), y = d.readShort();
    const int32_t playerId = d.readInt();
    const int32_t r = playerId == -2 ? d.readShort() : 0;
    if (scr.findItemMap(itemMapID)) continue;
    scr.vItemMap.addElement(std::make_shared<ItemMap>(
        playerId, itemMapID, world.itemTemplates.get(templateId), x, y, r));
  }
}

void MapLoader::readBgItems(Message& msg, bool show) {
  myReader& d = msg.reader();
  TileMap& tm = main_.tileMap();
  BgItemImages& cache = main_.bgItemImages();
  // The old map's items go in every case, or a low-graphics map would show them.
  tm.vCurrItem.removeAllElements();
  if (show) {
    if (main_.g().zoomLevel == 1) cache.clear();
    cache.vKeysNew.clear();
  }
  const int count = d.readShort();
  for (int i = 0; i < count; ++i) {
    const int16_t templateId = d.readShort(), x = d.readShort(), y = d.readShort();
    if (show) placeBgItem(templateId, x, y, i);
  }
  if (show) cache.cleanUp();
}

void MapLoader::placeBgItem(int templateId, int x, int y, int position) {
  TileMap& tm = main_.tileMap();
  const BgItem* t = tm.getBIById(templateId);
  if (!t) return;
  auto item = std::make_shared<BgItem>();
  item->id = templateId;
  item->idImage = t->idImage;
  item->dx = t->dx;
  item->dy = t->dy;
  item->layer = t->layer;
  item->x = x * tm.size;
  item->y = y * tm.size;
  const bool mirrorPairs = tm.mapID != 45 && tm.isExistMoreOne(templateId);
  item->trans = mirrorPairs && position % 2 == 1 ? 2 : 0;
  loadBgItemImage(item->idImage);
  BgItemImages& cache = main_.bgItemImages();
  const std::string key = BgItemImages::keyOf(item->idImage);
  if (std::find(cache.vKeysNew.begin(), cache.vKeysNew.end(), key) == cache.vKeysNew.end())
    cache.vKeysNew.push_back(key);
  tm.vCurrItem.addElement(item);
}

void MapLoader::loadBgItemImage(int16_t idImage) {
  BgItemImages& cache = main_.bgItemImages();
  const std::string key = BgItemImages::keyOf(idImage);
  if (cache.has(key)) return;
  std::optional<Image> image;
  const int zoom = main_.g().zoomLevel;
  if (zoom > 1) image = main_.gameData().storedBgItemImage(idImage);
  if (!image) image = main_.gameCanvas().loadImage("/mapBackGround/" + key + ".png");
  if (!image) {
    // Shown blank until the server's picture arrives (-32).
    image = Image();
    main_.service().getBgTemplate(idImage);
  }
  cache.imgNew[key] = std::make_shared<Image>(*image);
  cache.vKeysLast.push_back(key);
}

void MapLoader::readEffects(Message& msg, bool show) {
  myReader& d = msg.reader();
  effects.clear();
  const int count = d.readShort();
  for (int i = 0; i < count; ++i) {
    const std::string key = d.readUTF();
    const std::string value = d.readUTF();
    if (show) keyValueAction(key, value);
  }
}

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
  GameScr& scr = main_.gameScr();
  MapState& map = main_.mapState();
  GameCanvas& canvas = main_.gameCanvas();
  World& world = main_.world();
  TileMap& tm = main_.tileMap();
  auto me = world.myCharz();
  map.auto_ = 0;
  map.isChangeZone = false;
  map.lockTick = 0;

  scr.loadCamera(false, teleport3 == 1 ? me->cx : -1, teleport3 == 0 ? -1 : 0);
  scr.loadMainTile();
  if (!tm.loadMap(tm.tileID)) {
    main_.exit();
    return;
  }

  me->cvx = 0;
  me->statusMe = Char::A_FALL;
  me->hasCurrentMovePoint = false;
  me->vMovePoints.removeAllElements();
  me->clearFocus();
  me->skillPaintIndex = -1;
  canvas.clearAllPointerEvent();

  if (me->cy >= tm.pxh - LIFT_MARGIN) {
    me->isFlyUp = true;
    me->cx += std::abs(static_cast<int>(random_() % (LIFT_SHIFT_MAX + 1)));
    if (auto report = takeMoveReport(world, main_.mapState(), tm, main_.controller().isStopReadMessage))
      main_.service().charMove(*report);
  }

  world.isLockKey = false;
  for (const auto& eff : me->vEff)
    if (eff.type == EFFECT_TYPE_LOCK) world.isLockKey = true;
  canvas.clearKeyHold();
  canvas.clearKeyPressed();
  me->dHP = me->cHP;
  scr.dHP = me->cHP;
  scr.dMP = me->cMP;
  world.ischangingMap = false;
  scr.switchToMe();
  arrive(teleport3);

  canvas.infoDlg.show(tm.mapName, main_.resources().zone + " " + std::to_string(tm.zoneID),
                      ZONE_NOTICE_STEPS);
  canvas.endDlg();
  canvas.isLoading = false;
}

void MapLoader::arrive(int8_t teleport3) {
  auto me = main_.world().myCharz();
  if (me->cy <= 10 && teleport3 != 0 && teleport3 != 2) {
    const int planet = teleport3 == 1 ? me->cgender : teleport3;
    WorldEvent beam;
    beam.kind = WorldEvent::Kind::Animation;
    beam.id = WorldEvent::ANIM_TELEPORT_ARRIVE;
    beam.x = me->cx;
    beam.y = me->cy;
    beam.charId = me->charID;
    beam.color = planet;
    main_.mapState().addEvent(std::move(beam));
    me->isTeleport = true;
  } else if (teleport3 == 2) {
    me->isHide = false;
  }
}

}  // namespace kvo

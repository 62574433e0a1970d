// Dispatch rows of the map loading and game data code: map entry and grid, tile sets, game
// data, resources, images and effects, and the travel screen.
#include "protocol/Controller.h"
#include "protocol/DispatchTable.h"
#include "protocol/GameData.h"
#include "wire/Message.h"
#include "shell/Main.h"
#include "protocol/MapLoader.h"
#include "shell/game/TransportScr.h"

namespace kvo {

namespace {

template <void (MapLoader::*F)(Message&)>
void toMapLoader(Controller& c, Message& m) {
  (c.main().mapLoader().*F)(m);
}

template <void (GameData::*F)(Message&)>
void toGameData(Controller& c, Message& m) {
  (c.main().gameData().*F)(m);
}

void transport(Controller& c, Message& m) { c.main().transportScr().onTransport(m); }

}  // namespace

void registerMapHandlers(DispatchTables& t) {
  t.main.add(-24, "mapEntry", &toMapLoader<&MapLoader::onMapEntry>);
  t.main.add(-82, "tileSets", &toMapLoader<&MapLoader::onTileSets>);
  t.notMap.add(10, "requestMapTemplate", &toMapLoader<&MapLoader::onMapTemplate>);

  t.main.add(-87, "createData", &toGameData<&GameData::onGameData>);
  t.notMap.add(6, "createMap", &toGameData<&GameData::onMapTemplates>);
  t.notMap.add(7, "createSkill", &toGameData<&GameData::onSkillTemplates>);
  t.notMap.add(8, "createItemNew", &toGameData<&GameData::onItemData>);
  t.main.add(-74, "resource", &toGameData<&GameData::onResource>);
  t.main.add(-67, "iconImage", &toGameData<&GameData::onIconImage>);
  t.main.add(-66, "effectData", &toGameData<&GameData::onEffectData>);
  t.main.add(66, "readGetImgByName", &toGameData<&GameData::onImageByName>);
  t.main.add(11, "mobTemplateData", &toGameData<&GameData::onMobTemplateData>);
  t.main.add(-32, "bgItemImage", &toGameData<&GameData::onBgItemImage>);

  t.controller2.add(-105, "transport", &transport);
}

}  // namespace kvo

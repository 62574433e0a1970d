// Map entry and grid, tile sets, game data, resources, images and effects, and the travel
// screen: the map loading and game data code does the work.
#include "protocol/ClientPort.h"
#include "protocol/GameData.h"
#include "protocol/MapLoader.h"
#include "protocol/handlers/Handlers.h"
#include "wire/Message.h"

namespace kvo::handlers {

void mapEntry(HandlerContext& c, Message& msg) { c.mapLoader.onMapEntry(msg); }
void tileSets(HandlerContext& c, Message& msg) { c.mapLoader.onTileSets(msg); }
void mapGrid(HandlerContext& c, Message& msg) { c.mapLoader.onMapTemplate(msg); }

void gameData(HandlerContext& c, Message& msg) { c.gameData.onGameData(msg); }
void mapTemplates(HandlerContext& c, Message& msg) { c.gameData.onMapTemplates(msg); }
void skillTemplates(HandlerContext& c, Message& msg) { c.gameData.onSkillTemplates(msg); }
void itemData(HandlerContext& c, Message& msg) { c.gameData.onItemData(msg); }
void resource(HandlerContext& c, Message& msg) { c.gameData.onResource(msg); }
void iconImage(HandlerContext& c, Message& msg) { c.gameData.onIconImage(msg); }
void effectData(HandlerContext& c, Message& msg) { c.gameData.onEffectData(msg); }
void imageByName(HandlerContext& c, Message& msg) { c.gameData.onImageByName(msg); }
void mobTemplateData(HandlerContext& c, Message& msg) { c.gameData.onMobTemplateData(msg); }
void bgItemImage(HandlerContext& c, Message& msg) { c.gameData.onBgItemImage(msg); }

// -105: maxTime (short), type (byte): the travel screen.
void transport(HandlerContext& c, Message& msg) {
  myReader& d = msg.reader();
  const int16_t maxTime = d.readShort();
  const int8_t type = d.readByte();
  c.client.showTransport(maxTime, type);
}

}  // namespace kvo::handlers

#pragma once
// Payloads of the messages the world sends, one function per message.
#include <cstdint>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "wire/Bytes.h"
#include "world/formats/GameContent.h"
#include "world/formats/WorldData.h"

namespace kvo::server {

// Command numbers the server sends or reads.
namespace Cmd {
constexpr int8_t CHAR_LIST = 0, LOGIN_ANSWER = 1, NO_CHARACTER = 2, ZONE_CHANGE = 21, ZONE_LIST = 29, NPC_CONFIRM = 32,
                 NPC_OPEN = 33, CHAT = 44, LOGIN_QUEUE = 122, ALERT = -26, INFO = -25, MAP_ENTRY = -24,
                 CHANGE_MAP = -23, CHAR_MOVE = -7, CHAR_LEAVE = -6, CHAR_ENTER = -5, CLOSE_DIALOG = -88,
                 GAME_DATA = -87, TILE_SETS = -82, OWN_STATS = -42, FINISH_LOAD_MAP = -39, FINISH_UPDATE = -38,
                 SUB = -30, NOT_LOGIN = -29, NOT_MAP = -28, GUEST = -101;
}

// A character as it stands in the world.
struct CharacterView {
  const CharacterRecord* record = nullptr;
  int16_t x = 0, y = 0;
};

// A monster or ground item placed on a map.
struct MobPlace {
  int8_t templateId = 0;
  int64_t hp = 0;
  int8_t level = 1;
  int16_t x = 0, y = 0;
};
struct GroundItem {
  int16_t id = 0, templateId = 0, x = 0, y = 0;
};

// Monsters and ground items of a map, derived from its layout.
std::vector<MobPlace> mobsOf(const formats::MapLayout& map, const formats::GameContent& content);
std::vector<GroundItem> groundItemsOf(const formats::MapLayout& map, const formats::GameContent& content);

ByteArray loginFailed(const std::string& reason);
ByteArray loginOk();
ByteArray dataVersions(int8_t vsData, int8_t vsMap, int8_t vsSkill, int8_t vsItem, bool guest);
ByteArray characterList(const std::vector<const CharacterRecord*>& characters);
ByteArray text(const std::string& value);  // -25, -26, 98 and the like: one text
ByteArray serverList(const std::string& list);
ByteArray pong();
ByteArray guestAccount(const std::string& name);
ByteArray loginQueue(int seconds);

ByteArray ownCharacter(const CharacterRecord& c, const formats::GameContent& content, int64_t serverSeconds);
ByteArray ownStats(bool longAsInt);
ByteArray mapEntry(const formats::MapLayout& map, int zone, int16_t x, int16_t y, const formats::GameContent& content,
                   bool longAsInt);
// -28/10, the answer to the client's grid request: the grid, then the same map information
// as the map entry.
ByteArray mapGrid(const formats::MapGrid& grid, const formats::MapLayout& map, int16_t x, int16_t y,
                  const formats::GameContent& content, bool longAsInt);
ByteArray characterEnters(const CharacterView& c, bool longAsInt);
ByteArray characterMoves(int32_t id, int16_t x, int16_t y);
ByteArray characterLeaves(int32_t id);
ByteArray chat(int32_t id, const std::string& message);
// zone counts: players per zone.
ByteArray zoneList(const std::vector<int>& playersPerZone, int capacity);
ByteArray npcDialog(int16_t npcId, const std::string& message, const std::vector<std::string>& options);

}  // namespace kvo::server

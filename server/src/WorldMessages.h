#pragma once
// Payloads of the messages the world sends, one function per message, built from the wire
// structs (wire/messages/) the client reads.
#include <cstdint>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "Zone.h"
#include "wire/Bytes.h"
#include "wire/Commands.h"
#include "wire/messages/Fields.h"
#include "wire/messages/MapInfo.h"
#include "world/formats/GameContent.h"
#include "world/formats/WorldData.h"

namespace kvo::server {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;
using messages::LongWidth;

// A character as it stands in the world.
struct CharacterView {
  const CharacterRecord* record = nullptr;
  int16_t x = 0, y = 0;
};

ByteArray loginFailed(const std::string& reason);
ByteArray loginOk();
ByteArray dataVersions(int8_t vsData, int8_t vsMap, int8_t vsSkill, int8_t vsItem, bool guest);
ByteArray characterList(const std::vector<const CharacterRecord*>& characters);
ByteArray text(const std::string& value);  // -25, -26, -101 and the like: one text
ByteArray serverList(const std::string& list);
ByteArray pong();
ByteArray loginQueue(int seconds);

ByteArray ownCharacter(const CharacterRecord& c, const formats::GameContent& content, int64_t serverSeconds);
ByteArray ownStats(const CharacterRecord& c, LongWidth width);
// -24 for a character arriving in the zone at (x, y).
ByteArray mapEntry(const Zone& zone, int16_t x, int16_t y, LongWidth width);
// -28/10, the answer to the client's grid request: the grid, then the same map information
// as the map entry.
ByteArray mapGrid(const formats::MapGrid& grid, const Zone& zone, int16_t x, int16_t y, LongWidth width);
ByteArray characterEnters(const CharacterView& c, LongWidth width);
ByteArray characterMoves(int32_t id, int16_t x, int16_t y);
ByteArray characterLeaves(int32_t id);
ByteArray chat(int32_t id, const std::string& message);
// zone counts: players per zone.
ByteArray zoneList(const std::vector<int>& playersPerZone, int capacity);
ByteArray npcDialog(int16_t npcId, const std::string& message, const std::vector<std::string>& options);

}  // namespace kvo::server

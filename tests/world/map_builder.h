#pragma once
// Builds map-entry payloads (-24 and the map information) for the map tests and benchmark,
// and records what the variant sends.
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/ISession.h"
#include "wire/Message.h"
#include "wire/myWriter.h"

namespace kvo::test {

struct ExitSpec {
  int16_t minX, minY, maxX, maxY;
  bool isEnter = false, isOffline = false;
  std::string name = "Lối ra";
};
struct MobSpec {
  int templateId = 0;
  int16_t x = 100, y = 240;
  bool isBoss = false;
};
struct NpcSpec {
  int templateId = 0;
  int16_t x = 150, y = 240;
};
struct ItemSpec {
  int16_t itemMapID = 1, templateId = 0;
  int16_t x = 50, y = 240;
  int32_t playerId = -1;
  int16_t r = 0;
};
struct BgSpec {
  int16_t templateId = 0, x = 1, y = 1;
};

struct MapInfoSpec {
  int16_t cx = 200, cy = 240;
  std::vector<ExitSpec> exits;
  std::vector<MobSpec> mobs;
  std::vector<NpcSpec> npcs;
  std::vector<ItemSpec> items;
  std::vector<BgSpec> bgItems;
  std::vector<std::pair<std::string, std::string>> effects;
  int8_t bgType = 0;
  int8_t teleport3 = 0;

  void write(myWriter& w) const {
    w.writeShort(cx);
    w.writeShort(cy);
    w.writeByte(static_cast<int>(exits.size()));
    for (const auto& e : exits) {
      w.writeShort(e.minX);
      w.writeShort(e.minY);
      w.writeShort(e.maxX);
      w.writeShort(e.maxY);
      w.writeBoolean(e.isEnter);
      w.writeBoolean(e.isOffline);
      w.writeUTF(e.name);
    }
    w.writeByte(static_cast<int>(mobs.size()));
    for (const auto& m : mobs) {
      for (int i = 0; i < 5; ++i) w.writeBoolean(false);
      w.writeByte(m.templateId);
      w.writeByte(0);  // sys
      writeLong(w, 500);
      w.writeByte(3);  // level
      writeLong(w, 1000);
      w.writeShort(m.x);
      w.writeShort(m.y);
      w.writeByte(2);  // status
      w.writeByte(0);  // levelBoss
      w.writeBoolean(m.isBoss);
    }
    w.writeByte(static_cast<int>(npcs.size()));
    for (const auto& n : npcs) {
      w.writeByte(0);
      w.writeShort(n.x);
      w.writeShort(n.y);
      w.writeByte(n.templateId);
      w.writeShort(static_cast<int16_t>(n.templateId));
    }
    w.writeByte(static_cast<int>(items.size()));
    for (const auto& i : items) {
      w.writeShort(i.itemMapID);
      w.writeShort(i.templateId);
      w.writeShort(i.x);
      w.writeShort(i.y);
      w.writeInt(i.playerId);
      if (i.playerId == -2) w.writeShort(i.r);
    }
    w.writeShort(static_cast<int16_t>(bgItems.size()));
    for (const auto& b : bgItems) {
      w.writeShort(b.templateId);
      w.writeShort(b.x);
      w.writeShort(b.y);
    }
    w.writeShort(static_cast<int16_t>(effects.size()));
    for (const auto& [k, v] : effects) {
      w.writeUTF(k);
      w.writeUTF(v);
    }
    w.writeByte(bgType);
    w.writeByte(teleport3);
  }

  static void writeLong(myWriter& w, int64_t v) {
    w.writeInt(static_cast<int32_t>(v >> 32));
    w.writeInt(static_cast<int32_t>(v));
  }
};

// -24 for mapId with the given map information and a last double-map flag.
inline Message mapEntry(int mapId, const MapInfoSpec& info, int tileId = 1,
                        const std::string& name = "Làng thử") {
  myWriter w;
  w.writeByte(mapId);
  w.writeByte(0);  // planet
  w.writeByte(tileId);
  w.writeByte(0);  // bg
  w.writeByte(0);  // typeMap
  w.writeUTF(name);
  w.writeByte(2);  // zone
  info.write(w);
  w.writeByte(0);  // not a double map
  auto data = w.getData();
  return Message(static_cast<int8_t>(-24), data ? *data : ByteArray{});
}

// Keeps every message the variant sends.
class RecordingSession : public ISession {
 public:
  void sendMessage(Message message) override {
    commands.push_back(message.command);
    auto data = message.getData();
    payloads.push_back(data ? *data : ByteArray{});
  }
  int count(int8_t cmd) const {
    int n = 0;
    for (int8_t c : commands) n += c == cmd;
    return n;
  }
  std::vector<int8_t> commands;
  std::vector<ByteArray> payloads;
};

}  // namespace kvo::test

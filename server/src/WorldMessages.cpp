#include "WorldMessages.h"

#include "Payload.h"

namespace kvo::server {

namespace {

constexpr int64_t START_HP = 200, START_MP = 100, START_DAMAGE = 10;

template <typename Body>
ByteArray build(Body body) {
  myWriter w;
  body(w);
  return payloadOf(w);
}

void writeItem(myWriter& w, int16_t templateId, int32_t quantity) {
  w.writeShort(templateId);
  w.writeInt(quantity);
  w.writeUTF("");
  w.writeUTF("");
  w.writeByte(0);  // no options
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

ByteArray loginFailed(const std::string& reason) {
  return build([&](myWriter& w) {
    w.writeBoolean(false);
    w.writeUTF(reason);
  });
}

ByteArray loginOk() {
  return build([](myWriter& w) { w.writeBoolean(true); });
}

ByteArray dataVersions(int8_t vsData, int8_t vsMap, int8_t vsSkill, int8_t vsItem, bool guest) {
  return build([&](myWriter& w) {
    w.writeByte(4);
    w.writeByte(vsData);
    w.writeByte(vsMap);
    w.writeByte(vsSkill);
    w.writeByte(vsItem);
    w.writeByte(guest ? 1 : 0);  // 1: a guest, the client forgets its saved account
  });
}

ByteArray characterList(const std::vector<const CharacterRecord*>& characters) {
  return build([&](myWriter& w) {
    w.writeByte(static_cast<int>(characters.size()));
    for (const auto* c : characters) {
      w.writeInt(c->id);
      w.writeUTF(c->name);
      w.writeShort(c->head);
      w.writeShort(c->body);
      w.writeShort(c->leg);
      writeLong(w, c->power);
    }
  });
}

ByteArray text(const std::string& value) {
  return build([&](myWriter& w) { w.writeUTF(value); });
}

ByteArray serverList(const std::string& list) {
  return build([&](myWriter& w) {
    w.writeByte(2);
    w.writeUTF(list);
    w.writeByte(0);  // no top-up
    w.writeByte(0);  // the client may keep replacing its list
  });
}

ByteArray pong() {
  return build([](myWriter& w) { w.writeByte(9); });
}

ByteArray guestAccount(const std::string& name) { return text(name); }

ByteArray loginQueue(int seconds) {
  return build([&](myWriter& w) { w.writeShort(static_cast<int16_t>(seconds)); });
}

ByteArray ownCharacter(const CharacterRecord& c, const formats::GameContent& content, int64_t serverSeconds) {
  return build([&](myWriter& w) {
    w.writeByte(0);  // sub-command
    w.writeInt(c.id);
    w.writeByte(0);  // task
    w.writeByte(c.gender);
    w.writeShort(c.head);
    w.writeUTF(c.name);
    w.writeByte(0);  // PK
    w.writeByte(0);  // PK type
    writeLong(w, c.power);
    w.writeShort(0);  // HP buff
    w.writeShort(0);  // MP buff
    w.writeByte(c.gender);  // class
    const auto& skills = content.classes[static_cast<size_t>(c.gender)].skills;
    w.writeByte(static_cast<int>(skills.size()));
    for (const auto& s : skills) w.writeShort(s.levels.empty() ? 0 : s.levels.front().id);
    writeLong(w, 1000);  // gold
    w.writeInt(0);       // locked gems
    w.writeInt(10);      // gems
    // Body: the starting shirt and trousers of the gender, when the content has them.
    std::vector<int16_t> body;
    for (size_t i = 0; i < content.items.size(); ++i) {
      const auto& t = content.items[i];
      if ((t.type == 0 || t.type == 1) && t.gender == c.gender) body.push_back(static_cast<int16_t>(i));
    }
    w.writeByte(static_cast<int>(body.size()));
    for (int16_t id : body) writeItem(w, id, 1);
    // Bag: a few of every potion kind (type 6).
    std::vector<int16_t> bag;
    for (size_t i = 0; i < content.items.size(); ++i)
      if (content.items[i].type == 6) bag.push_back(static_cast<int16_t>(i));
    w.writeByte(static_cast<int>(bag.size()));
    for (int16_t id : bag) writeItem(w, id, 5);
    w.writeByte(0);   // storage box
    w.writeShort(0);  // head-to-avatar table
    w.writeShort(c.head);
    w.writeShort(c.body);
    w.writeShort(c.leg);
    w.writeByte(0);  // not fused
    w.writeInt(static_cast<int32_t>(serverSeconds));
    w.writeByte(0);    // not a new member
    w.writeShort(-1);  // aura
    w.writeByte(-1);   // set-item effect
    w.writeShort(-1);  // hat
  });
}

ByteArray ownStats(bool longAsInt) {
  return build([&](myWriter& w) {
    for (int64_t v : {START_HP, START_MP, START_DAMAGE, START_HP, START_MP, START_HP, START_MP}) writeLongStar(w, v, longAsInt);
    w.writeByte(5);  // speed
    w.writeByte(20);
    w.writeByte(20);
    w.writeByte(1);
    writeLongStar(w, START_DAMAGE, longAsInt);
    w.writeInt(5);   // defence
    w.writeByte(1);  // critical
    writeLong(w, 0);  // potential points
    w.writeShort(1);  // points per potential
    w.writeInt(5);    // base defence
    w.writeByte(1);   // base critical
  });
}

namespace {

// The map information that follows both the map entry header and the grid answer, with
// the double-map flag after it.
void writeMapInfo(myWriter& w, const formats::MapLayout& map, int16_t x, int16_t y, const formats::GameContent& content,
                  bool longAsInt) {
  w.writeShort(x);
  w.writeShort(y);
  w.writeByte(static_cast<int>(map.exits.size()));
  for (const auto& e : map.exits) {
    w.writeShort(e.minX);
    w.writeShort(e.minY);
    w.writeShort(e.maxX);
    w.writeShort(e.maxY);
    w.writeBoolean(e.isEnter);
    w.writeBoolean(e.isOffline);
    w.writeUTF(e.name);
  }
  const auto mobs = mobsOf(map, content);
  w.writeByte(static_cast<int>(mobs.size()));
  for (const auto& m : mobs) {
    for (int flag = 0; flag < 5; ++flag) w.writeBoolean(false);  // disabled, still, fire, ice, wind
    w.writeByte(m.templateId);
    w.writeByte(0);  // system
    writeLongStar(w, m.hp, longAsInt);
    w.writeByte(m.level);
    writeLongStar(w, m.hp, longAsInt);
    w.writeShort(m.x);
    w.writeShort(m.y);
    w.writeByte(5);  // alive
    w.writeByte(0);  // boss level
    w.writeBoolean(false);
  }
  w.writeByte(static_cast<int>(map.npcs.size()));
  for (const auto& n : map.npcs) {
    w.writeByte(0);  // status
    w.writeShort(n.x);
    w.writeShort(n.y);
    w.writeByte(n.templateId);
    w.writeShort(static_cast<int16_t>(n.templateId));  // avatar
  }
  const auto items = groundItemsOf(map, content);
  w.writeByte(static_cast<int>(items.size()));
  for (const auto& g : items) {
    w.writeShort(g.id);
    w.writeShort(g.templateId);
    w.writeShort(g.x);
    w.writeShort(g.y);
    w.writeInt(-1);  // nobody's
  }
  w.writeShort(0);  // background items
  w.writeShort(0);  // map effects
  w.writeByte(0);   // background variant
  w.writeByte(0);   // arrival: on foot
  w.writeByte(0);   // not a double map
}

}  // namespace

ByteArray mapEntry(const formats::MapLayout& map, int zone, int16_t x, int16_t y, const formats::GameContent& content,
                   bool longAsInt) {
  return build([&](myWriter& w) {
    w.writeByte(map.id);
    w.writeByte(map.planet);
    w.writeByte(map.tileSet);
    w.writeByte(map.planet);  // background set
    w.writeByte(0);           // map kind
    w.writeUTF(map.name);
    w.writeByte(zone);
    writeMapInfo(w, map, x, y, content, longAsInt);
  });
}

ByteArray mapGrid(const formats::MapGrid& grid, const formats::MapLayout& map, int16_t x, int16_t y,
                  const formats::GameContent& content, bool longAsInt) {
  return build([&](myWriter& w) {
    w.writeByte(10);  // sub-command
    w.writeByte(grid.width);
    w.writeByte(grid.height);
    for (uint8_t cell : grid.cells) w.writeByte(cell);
    writeMapInfo(w, map, x, y, content, longAsInt);
  });
}

ByteArray characterEnters(const CharacterView& v, bool longAsInt) {
  const auto& c = *v.record;
  return build([&](myWriter& w) {
    w.writeInt(c.id);
    w.writeInt(-1);  // clan
    w.writeByte(1);  // level
    w.writeBoolean(false);
    w.writeByte(0);  // PK type
    w.writeByte(c.gender);
    w.writeByte(c.gender);
    w.writeShort(c.head);
    w.writeUTF(c.name);
    writeLongStar(w, START_HP, longAsInt);
    writeLongStar(w, START_HP, longAsInt);
    w.writeShort(c.body);
    w.writeShort(c.leg);
    w.writeByte(0);  // bag
    w.writeByte(0);
    w.writeShort(v.x);
    w.writeShort(v.y);
    w.writeShort(0);
    w.writeShort(0);
    w.writeByte(0);    // effects
    w.writeByte(0);    // arrival kind
    w.writeByte(0);    // transformation
    w.writeShort(-1);  // mount
    w.writeByte(0);    // flag
    w.writeByte(0);    // fused
    w.writeShort(-1);  // aura
    w.writeByte(-1);   // set-item effect
    w.writeShort(-1);  // hat
    w.writeByte(0);    // green tick
  });
}

ByteArray characterMoves(int32_t id, int16_t x, int16_t y) {
  return build([&](myWriter& w) {
    w.writeInt(id);
    w.writeShort(x);
    w.writeShort(y);
  });
}

ByteArray characterLeaves(int32_t id) {
  return build([&](myWriter& w) { w.writeInt(id); });
}

ByteArray chat(int32_t id, const std::string& message) {
  return build([&](myWriter& w) {
    w.writeInt(id);
    w.writeUTF(message);
  });
}

ByteArray zoneList(const std::vector<int>& playersPerZone, int capacity) {
  return build([&](myWriter& w) {
    w.writeByte(static_cast<int>(playersPerZone.size()));
    for (size_t zone = 0; zone < playersPerZone.size(); ++zone) {
      w.writeByte(static_cast<int>(zone));
      w.writeByte(playersPerZone[zone]);
      w.writeByte(capacity);
    }
  });
}

ByteArray npcDialog(int16_t npcId, const std::string& message, const std::vector<std::string>& options) {
  return build([&](myWriter& w) {
    w.writeShort(npcId);
    w.writeUTF(message);
    w.writeByte(static_cast<int>(options.size()));
    for (const auto& o : options) w.writeUTF(o);
  });
}

}  // namespace kvo::server

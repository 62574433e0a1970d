#pragma once
// The handlers' model and outbox, and a payload builder, for the dispatcher tests: the test
// writes a message's bytes with myWriter, dispatches it and checks the model, the requests
// that left as bytes and what the client was asked to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/support/RecordingClient.h"
#include "protocol/support/RecordingSession.h"
#include "storage/Rms.h"
#include "wire/Message.h"
#include "wire/messages/ServerDefined.h"
#include "wire/myWriter.h"
#include "world/BgItem.h"
#include "world/MapState.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo::test::dispatch {

// Payload bytes in the wire notation; `ls` writes a long* field as the variant reads it.
class Payload {
 public:
  explicit Payload(bool readInt = false) : readInt_(readInt) {}
  Payload& b(int v) { w_.writeByte(v); return *this; }
  Payload& bo(bool v) { w_.writeBoolean(v); return *this; }
  Payload& s(int v) { w_.writeShort(v); return *this; }
  Payload& i(int32_t v) { w_.writeInt(v); return *this; }
  Payload& l(int64_t v) { messages::writeLong(w_, v); return *this; }
  Payload& ls(int64_t v) { messages::writeLongStar(w_, v, messages::longWidth(readInt_)); return *this; }
  Payload& t(const std::string& v) { w_.writeUTF(v); return *this; }
  myWriter& writer() { return w_; }
  ByteArray bytes() const { return w_.getData().value_or(ByteArray{}); }

 private:
  myWriter w_;
  bool readInt_;
};

// The model of one variant and its outbox, and nothing else: no engine, no screen. The
// requests leave as bytes into `sent`; what the client must do is recorded in `client`. The
// connection has reached the game unless a test says otherwise.
class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Controller& c() { return controller; }
  MapState& map() { return mapState; }
  World& w() { return world; }
  std::shared_ptr<Char> me() { return w().myCharz(); }
  ServerUi& ui() { return c().ui(); }
  Rms& records() { return *rms_; }
  Payload payload() const { return Payload(readOptions.longAsInt); }

  void dispatch(int8_t cmd, const Payload& p) {
    Message msg(cmd, p.bytes(), &readOptions);
    c().onMessage(msg);
  }
  // -28, -29 and -30 put the sub-command first.
  Payload sub(int8_t subCommand) const {
    Payload p = payload();
    p.b(subCommand);
    return p;
  }

  // A character listed on the map.
  std::shared_ptr<Char> addChar(int32_t id, int32_t x = 100, int32_t y = 200) {
    auto ch = std::make_shared<Char>();
    ch->charID = id;
    ch->cx = x;
    ch->cy = y;
    ch->cName = "char" + std::to_string(id);
    map().vCharInMap.addElement(ch);
    return ch;
  }
  std::shared_ptr<Mob> addMob(int32_t mobId, int32_t x = 300, int32_t y = 200,
                              int32_t status = Mob::MA_WALK) {
    auto m = std::make_shared<Mob>();
    m->mobId = mobId;
    m->x = m->xFirst = x;
    m->y = m->yFirst = y;
    m->status = status;
    m->hp = m->maxHp = 1000;
    map().vMob.addElement(m);
    return m;
  }
  std::shared_ptr<Npc> addNpc(int32_t templateId) {
    auto n = std::make_shared<Npc>();
    auto t = std::make_shared<NpcTemplate>();
    t->npcTemplateId = templateId;
    n->template_ = t;
    n->npcId = templateId;
    map().vNpc.addElement(n);
    return n;
  }
  void addItemTemplate(int16_t id, int8_t type, const std::string& name) {
    ItemTemplate t;
    t.id = id;
    t.type = type;
    t.name = name;
    t.part = static_cast<int16_t>(id + 1000);
    w().itemTemplates.add(t);
  }
  std::shared_ptr<ItemMap> addGroundItem(int16_t groundId, int16_t templateId, int32_t x = 50,
                                         int32_t y = 60) {
    auto i = std::make_shared<ItemMap>(-1, groundId, w().itemTemplates.get(templateId), x, y, 0);
    map().vItemMap.addElement(i);
    return i;
  }
  // The own character with an id.
  std::shared_ptr<Char> meAs(int32_t id, int32_t x = 500, int32_t y = 500) {
    auto m = me();
    m->charID = id;
    m->cx = x;
    m->cy = y;
    return m;
  }
  // Events of one kind recorded so far.
  std::vector<WorldEvent> events(WorldEvent::Kind kind) const {
    std::vector<WorldEvent> out;
    for (const auto& e : mapState.events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }

 private:
  std::filesystem::path root_;

 public:
  World world;
  TileMap tileMap;
  MapState mapState;
  PopUpList popUps;
  BgItemImages bgItemImages;
  RecordingSession sent;
  Service service;
  RecordingClient client;
  ReadOptions readOptions;

 private:
  std::unique_ptr<Rms> rms_;

 public:
  Controller controller;
};

// Collects the log while alive.
class DispatchLog {
 public:
  DispatchLog() {
    mSystem::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~DispatchLog() { mSystem::setLogSink({}); }
  bool contains(const std::string& part) const { return count(part) > 0; }
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

}  // namespace kvo::test::dispatch

#include "protocol/Service.h"

#include "protocol/ISession.h"
#include "shell/Main.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

void Service::send(Message m) {
  if (session_) session_->sendMessage(std::move(m));
}

void Service::charMove() {
  World& world = main_.world();
  auto me = world.myCharz();
  if (world.ischangingMap || me->isTeleport || me->cy < 1) return;
  if (me->cx == me->cxSend && me->cy == me->cySend) return;
  const TileMap& tm = main_.tileMap();
  Message m(static_cast<int8_t>(-7));
  m.writer().writeByte(tm.tileTypeAtPixel(me->cx, me->cy) == 0 ? 1 : 0);
  m.writer().writeShort(me->cx);
  if (me->cy != me->cySend) m.writer().writeShort(me->cy);
  me->cxSend = me->cx;
  me->cySend = me->cy;
  me->cdirSend = me->cdir;
  send(std::move(m));
}

void Service::requestChangeMap() { send(Message(static_cast<int8_t>(-23))); }
void Service::getMapOffline() { send(Message(static_cast<int8_t>(-33))); }
void Service::finishLoadMap() { send(Message(static_cast<int8_t>(-39))); }

void Service::magicTree(int8_t type) {
  Message m(static_cast<int8_t>(-34));
  m.writer().writeByte(type);
  send(std::move(m));
}

void Service::getBgTemplate(int16_t id) {
  Message m(static_cast<int8_t>(-32));
  m.writer().writeShort(id);
  send(std::move(m));
}

void Service::transportNow() { send(Message(static_cast<int8_t>(-105))); }

void Service::clientOk() {
  Message m(static_cast<int8_t>(-28));
  m.writer().writeByte(13);
  send(std::move(m));
}

void Service::getResource(int8_t action) {
  Message m(static_cast<int8_t>(-74));
  m.writer().writeByte(action);
  if (action == 2) m.writer().writeShort(0);  // no resource index list: all of them
  send(std::move(m));
}

}  // namespace kvo

// Commands Controller2 handles before the base table: newer effects, checks, accounts, the
// login queue, notices and the big boss. Layouts the world payload tables leave open are
// those of docs/payloads.md.
#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "storage/RecordNames.h"

namespace kvo::handlers {

namespace {

constexpr int32_t EFF_POS_KIND0 = 60, EFF_POS_OTHER = 173;
constexpr int8_t EFF_HOLD = 32, EFF_BLIND = 40, EFF_SLEEP = 41;
constexpr int MAX_VIP_LINES = 32;
constexpr int MAX_LUCKY_ROUND_ITEMS = 64;
constexpr int8_t SERVER_DATA_LOAD = 0, SERVER_DATA_SAVE = 1;
constexpr size_t MAX_SERVER_DATA = 32767;  // what one answer (a short length) can carry

}  // namespace

// -128: an effect added to (0), removed from (1) or cleared on (2) a character.
void effectOnChar(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int8_t action = r.readByte();
  auto ch = mapState(c).findCharOrMe(r.readInt());
  if (action == 2) {
    if (ch) ch->vEff.removeAllElements();
    return;
  }
  EffectChar e;
  e.templateId = r.readByte();
  if (action == 0) {
    e.timeStart = r.readInt();
    e.timeLenght = r.readInt();
    e.param = r.readShort();
  }
  if (!ch) return;
  auto& v = ch->vEff.items();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->templateId == e.templateId) {
      v.erase(it);
      break;
    }
  }
  if (action == 0) ch->vEff.addElement(e);
}

// -127: the lucky wheel's screen with the items it names (what it gives, or what a spin won).
// A count the payload does not hold changes nothing.
void luckyRound(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  const int n = r.readByte();
  if (n < 0 || n > MAX_LUCKY_ROUND_ITEMS || r.available() != n * 2)
    throw StreamError("lucky wheel of " + std::to_string(n) + " items in " + std::to_string(r.available()) + " bytes");
  std::vector<int16_t> items;
  for (int i = 0; i < n; ++i) items.push_back(r.readShort());
  world(c).luckyRoundItems = std::move(items);
  c.client.showScreen(ClientPort::Screen::LuckyRound);
}

// -126: lucky-number draw.
void luckyNumber(HandlerContext& c, Message& msg) {
  World& w = world(c);
  w.luckyWinning = in(msg).readInt();
  int n = in(msg).readByte();
  w.luckyOwnNumbers.clear();
  for (int i = 0; i < n; ++i) w.luckyOwnNumbers.push_back(in(msg).readInt());
}

// -125: a free text input box: title, then the fields' captions.
void freeInput(HandlerContext& c, Message& msg) {
  ServerUi& u = ui(c);
  u.input.title = in(msg).readUTF();
  u.input.id = -1;
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    in(msg).readUTF();   // caption
    in(msg).readByte();  // input type
  }
  u.inputOpen = true;
}

// -124: hold, blind or sleep set (1) or removed (0) on a character (0) or a monster (1).
void holdEffects(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int8_t kind = r.readByte();
  bool on = r.readByte() == 1;
  int8_t target = r.readByte();
  if (target == 0) {
    auto ch = mapState(c).findCharOrMe(r.readInt());
    if (!ch) return;
    if (kind == EFF_HOLD) ch->isHold = on;
    else if (kind == EFF_BLIND) ch->isBlind = on;
    else if (kind == EFF_SLEEP) ch->isSleep = on;
    return;
  }
  auto m = mapState(c).findMobInMap(static_cast<uint8_t>(r.readUnsignedByte()));
  if (!m) return;
  if (kind == EFF_HOLD) m->holdEffect = on;
  else if (kind == EFF_BLIND) m->blindEffect = on;
  else if (kind == EFF_SLEEP) m->sleepEffect = on;
}

// -123: a character's MP percentage.
void mpPercent(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int8_t percent = in(msg).readByte();
  if (ch) ch->perCentMp = percent;
}

// -122: NPC status.
void npcStatus(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int16_t npcId = r.readShort();
  int n = r.readByte();
  for (int i = 0; i < n; ++i) r.readShort();
  int8_t status = r.readByte();
  r.readInt();
  if (auto npc = mapState(c).findNPCInMap(npcId)) npc->npcStatus = status;
}

// -121, -120: the server's map and controller checks, answered at once.
void checkMap(HandlerContext& c, Message& /*msg*/) {
  Service& s = service(c);
  s.logMap = mSystem::currentTimeMillis() - s.curCheckMap;
  s.sendCheckMap();
}

void checkController(HandlerContext& c, Message& /*msg*/) {
  Service& s = service(c);
  s.logController = mSystem::currentTimeMillis() - s.curCheckController;
  s.sendCheckController();
}

void ownRank(HandlerContext& c, Message& msg) { me(c)->rank = in(msg).readInt(); }

// -117: event percentage; 100 and 101 start the event effects.
void eventPercent(HandlerContext& c, Message& msg) {
  MapState& ms = mapState(c);
  ms.percentEvent = in(msg).readByte();
  if (ms.percentEvent == 100) ms.animation(WorldEvent::ANIM_EVENT, -1, 0, 0);
  if (ms.percentEvent == 101) ms.animation(WorldEvent::ANIM_EVENT_NPC, -1, 0, 0);
}

void readByteIgnored(HandlerContext& /*c*/, Message& msg) { in(msg).readByte(); }

// -115: own power information.
void powerInfo(HandlerContext& c, Message& msg) {
  auto mine = me(c);
  mine->powerInfo = in(msg).readUTF();
  mine->cPower = in(msg).readLong();
  mine->powerMax = in(msg).readLong();
}


// -111: downloadable image sources.
void imageSources(HandlerContext& c, Message& msg) {
  auto& list = world(c).imageSources;
  list.clear();
  int n = in(msg).readShort();
  for (int i = 0; i < n; ++i) {
    World::ImageSource s;
    s.name = in(msg).readUTF();
    s.version = in(msg).readByte();
    list.push_back(std::move(s));
  }
}

// -110: server-stored client data: load (0) a record and send it back (id 1 when it exists,
// 0 with no bytes when it does not), or save (1) the bytes that follow under that name.
// Password records are neither sent nor replaced.
void serverData(HandlerContext& c, Message& msg) {
  const int8_t action = in(msg).readByte();
  const std::string name = in(msg).readUTF();
  const bool secret = RecordNames::isPasswordRecord(name);
  if (action == SERVER_DATA_LOAD) {
    auto bytes = secret ? std::nullopt : c.rms().loadRMS(name);
    if (bytes && bytes->size() > MAX_SERVER_DATA) bytes.reset();
    service(c).sendServerData(SERVER_DATA_LOAD, bytes ? 1 : 0, bytes.value_or(ByteArray{}));
  } else if (action == SERVER_DATA_SAVE) {
    const int32_t length = in(msg).readInt();
    if (length < 0 || length > static_cast<int32_t>(MAX_SERVER_DATA) || length > in(msg).available())
      throw StreamError("server data \"" + name + "\" of " + std::to_string(length) + " bytes");
    ByteArray data(static_cast<size_t>(length));
    in(msg).read(data, 0, length);
    if (secret) {
      mSystem::warn("server data: the password record \"" + name + "\" is not replaced");
      return;
    }
    c.rms().saveRMS(name, data);
  }
}

// -106: a timed own effect with its icon. Any icon is kept (skills and items both give
// effects); a flood of distinct icons stops at MAX_ITEM_TIMES, said once in the log.
void itemTime(HandlerContext& c, Message& msg) {
  constexpr size_t MAX_ITEM_TIMES = 64;
  int16_t icon = in(msg).readShort();
  int16_t seconds = in(msg).readShort();
  auto& list = me(c)->vItemTime;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->idIcon != icon) continue;
    if (seconds <= 0) list.erase(it);
    else *it = {icon, seconds, mSystem::currentTimeMillis()};
    return;
  }
  if (seconds <= 0) return;
  if (list.size() >= MAX_ITEM_TIMES) {
    mSystem::logLoiNong("Controller.itemTime", "more than 64 timed effects; icon " + std::to_string(icon) + " left out");
    return;
  }
  list.push_back({icon, seconds, mSystem::currentTimeMillis()});
}

// -103: flag list (0), a character's flag (1), the flag panel (2).
void pkFlags(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int8_t action = r.readByte();
  if (action == 0) {
    auto& flags = world(c).pkFlags;
    flags.clear();
    int n = r.readByte();
    for (int i = 0; i < n; ++i) {
      World::PkFlag f;
      f.id = r.readByte();
      f.icon = r.readShort();
      flags.push_back(f);
    }
  } else if (action == 1) {
    auto ch = mapState(c).findCharOrMe(r.readInt());
    int8_t flag = r.readByte();
    if (ch) ch->cFlag = flag;
  } else if (action == 2) {
    ui(c).panel = "flag";
  }
}

// -102: log in again with the saved account.
void loginSaved(HandlerContext& c, Message& /*msg*/) { c.client.doLogin(); }

// -101: the server made a temporary account: keep it and log in with it.
void temporaryAccount(HandlerContext& c, Message& msg) {
  std::string name = in(msg).readUTF();
  world(c).temporaryAccount = name;
  c.client.connectIfNeeded();
  c.client.saveTemporaryAccount(name);
  c.client.sendClientType();
  c.client.loginTemporaryAccount(name);
}

// 31: a pet follower shown (1) or removed (0).
void petFollow(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto ch = mapState(c).findCharOrMe(r.readInt());
  bool show = r.readByte() == 1;
  int16_t icon = -1;
  std::vector<int16_t> frames;
  if (show) {
    icon = r.readShort();
    int n = r.readByte();
    for (int i = 0; i < n; ++i) frames.push_back(r.readShort());
  }
  if (!ch) return;
  ch->petFollowIcon = icon;
  ch->petFollowFrames = std::move(frames);
}

void openRegister(HandlerContext& c, Message& /*msg*/) {
  c.client.showScreen(ClientPort::Screen::Register);
}

// 48: back to the login screen; the session is closed.
void backToLogin(HandlerContext& c, Message& /*msg*/) {
  c.stage = Stage::Connected;
  c.client.showScreen(ClientPort::Screen::Login);
  c.client.closeSession();
  mapState(c).resetAllvector();
}

// 51: a special boss uses a skill at a point.
void bossSkill(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  int32_t bossId = r.readInt();
  int8_t skill = r.readByte();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  mapState(c).animation(WorldEvent::ANIM_SKILL, bossId, x, y, skill);
}

// 52: a special boss eats a player.
void bossEat(HandlerContext& c, Message& msg) {
  int32_t bossId = in(msg).readInt();
  auto victim = mapState(c).findCharOrMe(in(msg).readInt());
  if (victim) mapState(c).animation(WorldEvent::ANIM_SKILL, bossId, victim->cx, victim->cy, victim->charID);
}

// 93: a line of the server's system notices (bosses are announced here).
void vipChat(HandlerContext& c, Message& msg) {
  auto& lines = world(c).chatVip;
  lines.push_back(in(msg).readUTF());
  if (lines.size() > MAX_VIP_LINES) lines.erase(lines.begin());
  c.client.systemNotice(lines.back());
}

// 98: a notice for the hub's scrolling line.
void modNotification(HandlerContext& c, Message& msg) {
  c.client.modNotice(in(msg).readUTF());
}

// 100: details of an item's options, shown in the item panel.
void itemOptionDetails(HandlerContext& c, Message& msg) {
  auto item = std::make_shared<Item>();
  item->template_ = world(c).itemTemplates.get(in(msg).readShort());
  readOptions(c, msg, *item);
  world(c).itemDetails = item;
}

// 101: the big boss appears.
void bigBossShown(HandlerContext& c, Message& msg) {
  auto& b = world(c).bigBoss;
  b.id = in(msg).readInt();
  b.x = in(msg).readShort();
  b.y = in(msg).readShort();
  b.hp = msg.readLong();
  b.shown = true;
}

// 102: an action of the big boss.
void bigBossAction(HandlerContext& c, Message& msg) {
  auto& b = world(c).bigBoss;
  in(msg).readInt();
  b.action = in(msg).readByte();
  b.x = in(msg).readShort();
  b.y = in(msg).readShort();
}

// 113: an effect on the map.
void mapEffect(HandlerContext& c, Message& msg) {
  int16_t id = in(msg).readShort();
  int16_t x = in(msg).readShort();
  int16_t y = in(msg).readShort();
  in(msg).readByte();  // loops
  mapState(c).serverEffectAt(id, x, y);
}

void textAndByteIgnored(HandlerContext& /*c*/, Message& msg) {
  in(msg).readUTF();
  in(msg).readByte();
}

void advertisement(HandlerContext& c, Message& msg) { world(c).advertisementId = in(msg).readUTF(); }

// 122: login queue: wait this many seconds before logging in.
void loginQueue(HandlerContext& c, Message& msg) {
  World& w = world(c);
  w.timeLogin = in(msg).readShort();
  w.lastTimeLogin = mSystem::currentTimeMillis();
  closeDialog(c);
  c.client.showScreen(ClientPort::Screen::Login);
}

// 123: a character is put at a point with an effect.
void setCharPos(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  auto ch = mapState(c).findCharOrMe(r.readInt());
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  int8_t kind = r.readByte();
  if (!ch) return;
  mapState(c).serverEffect(kind == 0 ? EFF_POS_KIND0 : EFF_POS_OTHER, *ch);
  ch->setPos(x, y, kind);
}

// 124: an NPC's speech bubble.
void npcBubble(HandlerContext& c, Message& msg) {
  int16_t npcId = in(msg).readShort();
  std::string text = in(msg).readUTF();
  if (auto npc = mapState(c).findNPCInMap(npcId)) npc->addInfo(text);
}

// 125: fusion state of a character.
void fusion(HandlerContext& c, Message& msg) {
  int8_t kind = in(msg).readByte();
  if (auto ch = mapState(c).findCharOrMe(in(msg).readInt())) ch->fusionKind = kind;
}

}  // namespace kvo::handlers

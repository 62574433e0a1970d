// Commands Controller2 handles before the base table: newer effects, checks, accounts, the
// login queue, notices and the big boss. Layouts the world payload tables leave open are
// those of docs/payloads.md.
#include "automation/ModFunc.h"
#include "platform/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"

namespace kvo {

using namespace handlers;

namespace {

constexpr int32_t EFF_POS_KIND0 = 60, EFF_POS_OTHER = 173;
constexpr int8_t EFF_HOLD = 32, EFF_BLIND = 40, EFF_SLEEP = 41;
constexpr int MAX_VIP_LINES = 32;

// -128: an effect added to (0), removed from (1) or cleared on (2) a character.
void effectOnChar(Controller& c, Message& msg) {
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

// -127: the lucky wheel's result.
void luckyRound(Controller& c, Message& msg) {
  World& w = world(c);
  int n = in(msg).readByte();
  w.luckyRoundItems.clear();
  for (int i = 0; i < n; ++i) w.luckyRoundItems.push_back(in(msg).readShort());
  ui(c).screen = "luckyRound";
}

// -126: lucky-number draw.
void luckyNumber(Controller& c, Message& msg) {
  World& w = world(c);
  w.luckyWinning = in(msg).readInt();
  int n = in(msg).readByte();
  w.luckyOwnNumbers.clear();
  for (int i = 0; i < n; ++i) w.luckyOwnNumbers.push_back(in(msg).readInt());
}

// -125: a free text input box: title, then the fields' captions.
void freeInput(Controller& c, Message& msg) {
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
void holdEffects(Controller& c, Message& msg) {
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
void mpPercent(Controller& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int8_t percent = in(msg).readByte();
  if (ch) ch->perCentMp = percent;
}

// -122: NPC status.
void npcStatus(Controller& c, Message& msg) {
  myReader& r = in(msg);
  int16_t npcId = r.readShort();
  int n = r.readByte();
  for (int i = 0; i < n; ++i) r.readShort();
  int8_t status = r.readByte();
  r.readInt();
  if (auto npc = mapState(c).findNPCInMap(npcId)) npc->npcStatus = status;
}

// -121, -120: the server's map and controller checks, answered at once.
void checkMap(Controller& c, Message& /*msg*/) {
  Service& s = service(c);
  s.logMap = mSystem::currentTimeMillis() - s.curCheckMap;
  s.sendCheckMap();
}

void checkController(Controller& c, Message& /*msg*/) {
  Service& s = service(c);
  s.logController = mSystem::currentTimeMillis() - s.curCheckController;
  s.sendCheckController();
}

void ownRank(Controller& c, Message& msg) { me(c)->rank = in(msg).readInt(); }

// -117: event percentage; 100 and 101 start the event effects.
void eventPercent(Controller& c, Message& msg) {
  MapState& ms = mapState(c);
  ms.percentEvent = in(msg).readByte();
  if (ms.percentEvent == 100) ms.animation(WorldEvent::ANIM_EVENT, -1, 0, 0);
  if (ms.percentEvent == 101) ms.animation(WorldEvent::ANIM_EVENT_NPC, -1, 0, 0);
}

void readByteIgnored(Controller& /*c*/, Message& msg) { in(msg).readByte(); }

// -115: own power information.
void powerInfo(Controller& c, Message& msg) {
  auto mine = me(c);
  mine->powerInfo = in(msg).readUTF();
  mine->cPower = in(msg).readLong();
  mine->powerMax = in(msg).readLong();
}

// -113: the ten skill shortcut bytes.
void skillKeys(Controller& c, Message& msg) {
  auto& keys = world(c).keySkills;
  keys.clear();
  for (int i = 0; i < 10; ++i) keys.push_back(in(msg).readByte());
}

// -111: downloadable image sources.
void imageSources(Controller& c, Message& msg) {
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

// -110: server-stored client data: load (0) a record and send it back, or save (1) one.
void serverData(Controller& c, Message& msg) {
  int8_t action = in(msg).readByte();
  std::string name = in(msg).readUTF();
  if (action == 0) ui(c).send({"sendServerData", {}, name});
  else if (action == 1) ui(c).send({"saveServerData", {in(msg).readInt()}, name});
}

// -106: a timed own effect with its icon.
void itemTime(Controller& c, Message& msg) {
  int16_t icon = in(msg).readShort();
  int16_t seconds = in(msg).readShort();
  auto& list = me(c)->vItemTime;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->idIcon != icon) continue;
    if (seconds <= 0) list.erase(it);
    else *it = {icon, seconds, mSystem::currentTimeMillis()};
    return;
  }
  if (seconds > 0) list.push_back({icon, seconds, mSystem::currentTimeMillis()});
}

// -103: flag list (0), a character's flag (1), the flag panel (2).
void pkFlags(Controller& c, Message& msg) {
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
void loginSaved(Controller& c, Message& /*msg*/) { ui(c).send({"loginSavedAccount", {}, {}}); }

// -101: the server made a temporary account: keep it and log in with it.
void temporaryAccount(Controller& c, Message& msg) {
  std::string name = in(msg).readUTF();
  World& w = world(c);
  w.temporaryAccount = name;
  ServerUi& u = ui(c);
  u.send({"connectIfNeeded", {}, {}});
  u.send({"saveTemporaryAccount", {}, name});
  u.send({"setClientType", {}, {}});
  u.send({"login", {1}, name});
}

// 31: a pet follower shown (1) or removed (0).
void petFollow(Controller& c, Message& msg) {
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

void openRegister(Controller& c, Message& /*msg*/) { ui(c).screen = "register"; }

// 48: back to the login screen; the session is closed.
void backToLogin(Controller& c, Message& /*msg*/) {
  ui(c).screen = "login";
  ui(c).send({"closeSession", {}, {}});
  mapState(c).resetAllvector();
}

// 51: a special boss uses a skill at a point.
void bossSkill(Controller& c, Message& msg) {
  myReader& r = in(msg);
  int32_t bossId = r.readInt();
  int8_t skill = r.readByte();
  int16_t x = r.readShort();
  int16_t y = r.readShort();
  mapState(c).animation(WorldEvent::ANIM_SKILL, bossId, x, y, skill);
}

// 52: a special boss eats a player.
void bossEat(Controller& c, Message& msg) {
  int32_t bossId = in(msg).readInt();
  auto victim = mapState(c).findCharOrMe(in(msg).readInt());
  if (victim) mapState(c).animation(WorldEvent::ANIM_SKILL, bossId, victim->cx, victim->cy, victim->charID);
}

void vipChat(Controller& c, Message& msg) {
  auto& lines = world(c).chatVip;
  lines.push_back(in(msg).readUTF());
  if (lines.size() > MAX_VIP_LINES) lines.erase(lines.begin());
}

// 98: a notice for the hub's scrolling line.
void modNotification(Controller& c, Message& msg) {
  c.main().modFunc().AddNotifTichXanh(in(msg).readUTF());
}

// 100: details of an item's options, shown in the item panel.
void itemOptionDetails(Controller& c, Message& msg) {
  auto item = std::make_shared<Item>();
  item->template_ = world(c).itemTemplates.get(in(msg).readShort());
  readOptions(c, msg, *item, in(msg).readUnsignedByte());
  world(c).itemDetails = item;
}

// 101: the big boss appears.
void bigBossShown(Controller& c, Message& msg) {
  auto& b = world(c).bigBoss;
  b.id = in(msg).readInt();
  b.x = in(msg).readShort();
  b.y = in(msg).readShort();
  b.hp = msg.readLong();
  b.shown = true;
}

// 102: an action of the big boss.
void bigBossAction(Controller& c, Message& msg) {
  auto& b = world(c).bigBoss;
  in(msg).readInt();
  b.action = in(msg).readByte();
  b.x = in(msg).readShort();
  b.y = in(msg).readShort();
}

// 113: an effect on the map.
void mapEffect(Controller& c, Message& msg) {
  int16_t id = in(msg).readShort();
  int16_t x = in(msg).readShort();
  int16_t y = in(msg).readShort();
  in(msg).readByte();  // loops
  mapState(c).serverEffectAt(id, x, y);
}

void textAndByteIgnored(Controller& /*c*/, Message& msg) {
  in(msg).readUTF();
  in(msg).readByte();
}

void advertisement(Controller& c, Message& msg) { world(c).advertisementId = in(msg).readUTF(); }

// 122: login queue: wait this many seconds before logging in.
void loginQueue(Controller& c, Message& msg) {
  World& w = world(c);
  w.timeLogin = in(msg).readShort();
  w.lastTimeLogin = mSystem::currentTimeMillis();
  closeDialog(c);
  ui(c).screen = "login";
}

// 123: a character is put at a point with an effect.
void setCharPos(Controller& c, Message& msg) {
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
void npcBubble(Controller& c, Message& msg) {
  int16_t npcId = in(msg).readShort();
  std::string text = in(msg).readUTF();
  if (auto npc = mapState(c).findNPCInMap(npcId)) npc->addInfo(text);
}

// 125: fusion state of a character.
void fusion(Controller& c, Message& msg) {
  int8_t kind = in(msg).readByte();
  if (auto ch = mapState(c).findCharOrMe(in(msg).readInt())) ch->fusionKind = kind;
}

}  // namespace

void registerController2Handlers(DispatchTables& t) {
  DispatchTable& c2 = t.controller2;
  c2.add(-128, "effectOnChar", &effectOnChar);
  c2.add(-127, "luckyRound", &luckyRound);
  c2.add(-126, "luckyNumber", &luckyNumber);
  c2.add(-125, "freeInput", &freeInput);
  c2.add(-124, "holdEffects", &holdEffects);
  c2.add(-123, "mpPercent", &mpPercent);
  c2.add(-122, "npcStatus", &npcStatus);
  c2.add(-121, "checkMap", &checkMap);
  c2.add(-120, "checkController", &checkController);
  c2.add(-119, "ownRank", &ownRank);
  c2.add(-117, "eventPercent", &eventPercent);
  c2.add(-116, "byteIgnored", &readByteIgnored);
  c2.add(-115, "powerInfo", &powerInfo);
  c2.add(-113, "skillKeys", &skillKeys);
  c2.add(-111, "imageSources", &imageSources);
  c2.add(-110, "serverData", &serverData);
  c2.add(-106, "itemTime", &itemTime);
  c2.add(-103, "pkFlags", &pkFlags);
  c2.add(-102, "loginSaved", &loginSaved);
  c2.add(-101, "temporaryAccount", &temporaryAccount);
  c2.add(-89, "byteIgnored", &readByteIgnored);
  c2.add(31, "petFollow", &petFollow);
  c2.add(42, "openRegister", &openRegister);
  c2.add(48, "backToLogin", &backToLogin);
  c2.add(51, "bossSkill", &bossSkill);
  c2.add(52, "bossEat", &bossEat);
  c2.add(93, "vipChat", &vipChat);
  c2.add(98, "modNotification", &modNotification);
  c2.add(100, "itemOptionDetails", &itemOptionDetails);
  c2.add(101, "bigBossShown", &bigBossShown);
  c2.add(102, "bigBossAction", &bigBossAction);
  c2.add(113, "mapEffect", &mapEffect);
  c2.add(114, "textAndByteIgnored", &textAndByteIgnored);
  c2.add(121, "advertisement", &advertisement);
  c2.add(122, "loginQueue", &loginQueue);
  c2.add(123, "setCharPos", &setCharPos);
  c2.add(124, "npcBubble", &npcBubble);
  c2.add(125, "fusion", &fusion);
}

}  // namespace kvo

// The remaining world and interface commands: map extras, lists kept for the panels, and
// the small sub-commands of -28 and -30.
#include <algorithm>

#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "storage/RecordNames.h"
#include "wire/Commands.h"
#include "wire/messages/AntiBot.h"

namespace kvo::handlers {

// -95: a monster shown with an effect.
void mobEffect(HandlerContext& c, Message& msg) {
  auto m = mapState(c).findMobInMap(static_cast<uint8_t>(in(msg).readUnsignedByte()));
  in(msg).readByte();  // sub-action
  int16_t effect = in(msg).readShort();
  if (m) mapState(c).serverEffectAt(effect, m->x, m->y);
}

// -92: every local record is cleared but the client type and zoom level.
void clearRecords(HandlerContext& c, Message& /*msg*/) {
  Rms& rms = c.rms();
  const int clientType = rms.loadRMSInt(RecordNames::clienttype);
  const int zoom = rms.loadRMSInt(RecordNames::lastZoomlevel);
  rms.clearAll();
  if (clientType != -1) rms.saveRMSInt(RecordNames::clienttype, clientType);
  if (zoom != -1) rms.saveRMSInt(RecordNames::lastZoomlevel, zoom);
  showOk(c, "Đã xóa dữ liệu");
}

// -85: the anti-bot question. 0: a new one, its picture and the offered keys (read whole
// first, so a payload cut short opens nothing); 1: the monster lunges; 2: it is over.
void antiBot(HandlerContext& c, Message& msg) {
  Capcha& capcha = mapState(c).capcha;
  switch (in(msg).readByte()) {
    case cmd::toClient::antiBot::NEW_QUESTION: {
      messages::AntiBotQuestion question;
      question.read(in(msg));
      std::string error;
      auto picture = Image::createImage(std::vector<uint8_t>(question.picture.begin(), question.picture.end()), &error);
      if (!picture) mSystem::logLoiNong("antiBot", "the question's picture cannot be read (" + error + "); shown without it");
      capcha.open(std::move(picture), question.keys);
      break;
    }
    case cmd::toClient::antiBot::LUNGE:
      if (capcha.isOpen()) capcha.mob.isAttack = true;
      break;
    case cmd::toClient::antiBot::OVER:
      capcha.close();
      break;
    default:
      break;
  }
}

void wishSpirit(HandlerContext& c, Message& msg) {
  world(c).isWishSpirit = in(msg).readBool();
  world(c).skyColor = in(msg).readInt();
}

// -77: (short, byte) pairs while bytes remain.
void shortBytePairs(HandlerContext& c, Message& msg) {
  auto& pairs = world(c).shortBytePairs;
  pairs.clear();
  while (in(msg).available() >= 3) {
    int16_t s = in(msg).readShort();
    pairs.emplace_back(s, in(msg).readByte());
  }
}

// -73: one value of a list, by index.
void listUpdate(HandlerContext& c, Message& msg) {
  int8_t list = in(msg).readByte();
  int8_t index = in(msg).readByte();
  world(c).listValues[list][index] = in(msg).readInt();
}

// -59: a player-versus-player invitation (0) or result (1).
void pvp(HandlerContext& c, Message& msg) {
  int8_t action = in(msg).readByte();
  in(msg).readInt();  // the other player
  std::string text = in(msg).readUTF();
  if (action == 0) {
    ui(c).yesNoDialog = text;
    ui(c).dialogOpen = true;
  } else {
    addInfo(c, text);
  }
}

// -45: a skill that needs no focus.
void skillNoFocus(HandlerContext& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int skill = in(msg).readUnsignedByte();
  if (ch) mapState(c).animation(WorldEvent::ANIM_SKILL, ch->charID, ch->cx, ch->cy, skill);
}

// -43: the server asks for an item.
void itemRequest(HandlerContext& c, Message& msg) {
  ui(c).yesNoDialog = in(msg).readUTF();
  in(msg).readShort();  // template id
  ui(c).dialogOpen = true;
}

void levelCaptions(HandlerContext& c, Message& msg) {
  auto& list = world(c).levelCaptions;
  list.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) list.push_back(in(msg).readUTF());
}

// -23: auras of the map's NPCs.
void npcAuras(HandlerContext& c, Message& msg) {
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    int16_t npcId = in(msg).readShort();
    int16_t aura = in(msg).readShort();
    if (auto npc = mapState(c).findNPCInMap(npcId)) npc->idAuraEff = aura;
  }
}

// 7: the server offers to buy an item.
void saleRequest(HandlerContext& c, Message& msg) {
  in(msg).readByte();   // kind
  in(msg).readShort();  // bag index
  in(msg).readInt();    // price
  ui(c).yesNoDialog = in(msg).readUTF();
  ui(c).dialogOpen = true;
}

void instanceInfo(HandlerContext& c, Message& msg) {
  auto& inst = world(c).instance;
  inst.kind = in(msg).readByte();
  inst.name = in(msg).readUTF();
  inst.seconds = in(msg).readShort();
  inst.counts.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) inst.counts.push_back(in(msg).readShort());
}

void options(HandlerContext& c, Message& msg) {
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    int8_t id = in(msg).readByte();
    world(c).options[id] = in(msg).readByte();
  }
}

void resetButtons(HandlerContext& c, Message& /*msg*/) { ui(c).menuOpen = false; }

void gameInfo(HandlerContext& c, Message& msg) {
  auto& list = world(c).gameInfo;
  list.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    World::GameInfo g;
    g.title = in(msg).readUTF();
    g.content = in(msg).readUTF();
    list.push_back(std::move(g));
  }
}

void oneByte(HandlerContext& /*c*/, Message& msg) { in(msg).readByte(); }

// 90: another player's item.
void otherPlayerItem(HandlerContext& c, Message& msg) {
  World& w = world(c);
  w.otherPlayerItemOwner = in(msg).readInt();
  w.otherPlayerItem = itemOf(c, decode<messages::ItemRecord>(msg));
}

void taskOrders(HandlerContext& c, Message& msg) {
  auto& list = world(c).taskOrders;
  list.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) list.push_back(in(msg).readUTF());
}

// -28/9, -28/12: a trace only.
void traceOnly(HandlerContext& /*c*/, Message& msg) {
  mSystem::debug("messageNotMap trace, " + std::to_string(in(msg).available()) + " bytes");
}

void openTopUp(HandlerContext& c, Message& /*msg*/) { c.client.showScreen(ClientPort::Screen::TopUp); }

void clearTask(HandlerContext& c, Message& /*msg*/) {
  auto mine = me(c);
  mine->taskMaint = Task{};
  mine->hasTask = false;
}

// -28/18: a number input dialog.
void numberInput(HandlerContext& c, Message& msg) {
  ServerUi& u = ui(c);
  u.input.title = in(msg).readUTF();
  u.input.id = in(msg).readShort();
  u.inputOpen = true;
}

void ownByteWithInfo(HandlerContext& c, Message& msg) {
  world(c).ownByteValue = in(msg).readByte();
  addInfo(c, in(msg).readUTF());
}

void infoAndResetButtons(HandlerContext& c, Message& msg) {
  addInfo(c, in(msg).readUTF());
  ui(c).menuOpen = false;
}

// -30/19: the storage box sorted: items by template id, empty slots last.
void boxSort(HandlerContext& c, Message& /*msg*/) {
  auto& box = me(c)->arrItemBox;
  std::stable_sort(box.begin(), box.end(), [](const auto& a, const auto& b) {
    if (!a || !b) return a && !b;
    return a->template_->id < b->template_->id;
  });
  for (size_t i = 0; i < box.size(); ++i)
    if (box[i]) box[i]->indexUI = static_cast<int32_t>(i);
}


// -30/62: a skill's cool-down and mana use change.
void updateSkill(HandlerContext& c, Message& msg) {
  int16_t skillId = in(msg).readShort();
  int32_t coolDown = in(msg).readInt();
  int32_t manaUse = in(msg).readInt();
  for (const auto& s : me(c)->vSkill) {
    if (s->skillId != skillId) continue;
    s->coolDown = coolDown;
    s->manaUse = manaUse;
  }
}

// -30/63: the actions offered for another player.
void playerMenu(HandlerContext& c, Message& msg) {
  ServerUi::Menu m;
  m.action = ServerUi::MENU_PLAYER;
  m.npcId = in(msg).readInt();  // the player the entries are about
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    m.captions.push_back(in(msg).readUTF());
    m.values.push_back(in(msg).readShort());
  }
  ui(c).showMenu(std::move(m));
}

}  // namespace kvo::handlers

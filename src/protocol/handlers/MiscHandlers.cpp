// The remaining world and interface commands: map extras, lists kept for the panels, and
// the small sub-commands of -28 and -30.
#include <algorithm>

#include "platform/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"

namespace kvo {

using namespace handlers;

namespace {

// -95: a monster shown with an effect.
void mobEffect(Controller& c, Message& msg) {
  auto m = mapState(c).findMobInMap(static_cast<uint8_t>(in(msg).readUnsignedByte()));
  in(msg).readByte();  // sub-action
  int16_t effect = in(msg).readShort();
  if (m) mapState(c).serverEffectAt(effect, m->x, m->y);
}

// -92: every local record is cleared but the client type and zoom level.
void clearRecords(Controller& c, Message& /*msg*/) {
  ui(c).send({"clearRecordsKeepClientType", {}, {}});
  showOk(c, "Đã xóa dữ liệu");
}

// -85: the anti-bot question, kept whole for its screen.
void antiBot(Controller& c, Message& msg) {
  auto& out = world(c).antiBotPayload;
  out.clear();
  while (in(msg).available() > 0) out.push_back(in(msg).readByte());
}

void wishSpirit(Controller& c, Message& msg) {
  world(c).isWishSpirit = in(msg).readBool();
  world(c).skyColor = in(msg).readInt();
}

// -77: (short, byte) pairs while bytes remain.
void shortBytePairs(Controller& c, Message& msg) {
  auto& pairs = world(c).shortBytePairs;
  pairs.clear();
  while (in(msg).available() >= 3) {
    int16_t s = in(msg).readShort();
    pairs.emplace_back(s, in(msg).readByte());
  }
}

// -73: one value of a list, by index.
void listUpdate(Controller& c, Message& msg) {
  int8_t list = in(msg).readByte();
  int8_t index = in(msg).readByte();
  world(c).listValues[list][index] = in(msg).readInt();
}

// -59: a player-versus-player invitation (0) or result (1).
void pvp(Controller& c, Message& msg) {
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
void skillNoFocus(Controller& c, Message& msg) {
  auto ch = mapState(c).findCharOrMe(in(msg).readInt());
  int skill = in(msg).readUnsignedByte();
  if (ch) mapState(c).animation(WorldEvent::ANIM_SKILL, ch->charID, ch->cx, ch->cy, skill);
}

// -43: the server asks for an item.
void itemRequest(Controller& c, Message& msg) {
  ui(c).yesNoDialog = in(msg).readUTF();
  in(msg).readShort();  // template id
  ui(c).dialogOpen = true;
}

void levelCaptions(Controller& c, Message& msg) {
  auto& list = world(c).levelCaptions;
  list.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) list.push_back(in(msg).readUTF());
}

// -23: auras of the map's NPCs.
void npcAuras(Controller& c, Message& msg) {
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    int16_t npcId = in(msg).readShort();
    int16_t aura = in(msg).readShort();
    if (auto npc = mapState(c).findNPCInMap(npcId)) npc->idAuraEff = aura;
  }
}

// 7: the server offers to buy an item.
void saleRequest(Controller& c, Message& msg) {
  in(msg).readByte();   // kind
  in(msg).readShort();  // bag index
  in(msg).readInt();    // price
  ui(c).yesNoDialog = in(msg).readUTF();
  ui(c).dialogOpen = true;
}

void instanceInfo(Controller& c, Message& msg) {
  auto& inst = world(c).instance;
  inst.kind = in(msg).readByte();
  inst.name = in(msg).readUTF();
  inst.seconds = in(msg).readShort();
  inst.counts.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) inst.counts.push_back(in(msg).readShort());
}

void options(Controller& c, Message& msg) {
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    int8_t id = in(msg).readByte();
    world(c).options[id] = in(msg).readByte();
  }
}

void resetButtons(Controller& c, Message& /*msg*/) { ui(c).menuOpen = false; }

void gameInfo(Controller& c, Message& msg) {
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

void oneByte(Controller& /*c*/, Message& msg) { in(msg).readByte(); }

// 90: another player's item.
void otherPlayerItem(Controller& c, Message& msg) {
  World& w = world(c);
  w.otherPlayerItemOwner = in(msg).readInt();
  w.otherPlayerItem = readItem(c, msg);
}

void taskOrders(Controller& c, Message& msg) {
  auto& list = world(c).taskOrders;
  list.clear();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) list.push_back(in(msg).readUTF());
}

// -28/9, -28/12: a trace only.
void traceOnly(Controller& /*c*/, Message& msg) {
  mSystem::debug("messageNotMap trace, " + std::to_string(in(msg).available()) + " bytes");
}

void openTopUp(Controller& c, Message& /*msg*/) { ui(c).screen = "topUp"; }

void clearTask(Controller& c, Message& /*msg*/) {
  auto mine = me(c);
  mine->taskMaint = Task{};
  mine->hasTask = false;
}

// -28/18: a number input dialog.
void numberInput(Controller& c, Message& msg) {
  ServerUi& u = ui(c);
  u.input.title = in(msg).readUTF();
  u.input.id = in(msg).readShort();
  u.inputOpen = true;
}

void ownByteWithInfo(Controller& c, Message& msg) {
  world(c).ownByteValue = in(msg).readByte();
  addInfo(c, in(msg).readUTF());
}

void infoAndResetButtons(Controller& c, Message& msg) {
  addInfo(c, in(msg).readUTF());
  ui(c).menuOpen = false;
}

// -30/19: the storage box sorted: items by template id, empty slots last.
void boxSort(Controller& c, Message& /*msg*/) {
  auto& box = me(c)->arrItemBox;
  std::stable_sort(box.begin(), box.end(), [](const auto& a, const auto& b) {
    if (!a || !b) return a && !b;
    return a->template_->id < b->template_->id;
  });
  for (size_t i = 0; i < box.size(); ++i)
    if (box[i]) box[i]->indexUI = static_cast<int32_t>(i);
}

// -30/61: skill keys by name ("KSkill", "OSkill", "CSkill").
void skillKeysByName(Controller& c, Message& msg) {
  std::string name = in(msg).readUTF();
  std::vector<int8_t> keys;
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) keys.push_back(in(msg).readByte());
  world(c).skillKeysByName[name] = std::move(keys);
}

// -30/62: a skill's cool-down and mana use change.
void updateSkill(Controller& c, Message& msg) {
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
void playerMenu(Controller& c, Message& msg) {
  ServerUi::Menu m;
  m.action = ServerUi::MENU_NO_CLOSE;
  m.npcId = in(msg).readInt();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    m.captions.push_back(in(msg).readUTF());
    m.values.push_back(in(msg).readShort());
  }
  ui(c).showMenu(std::move(m));
}

}  // namespace

void registerMiscHandlers(DispatchTables& t) {
  t.main.add(-95, "mobEffect", &mobEffect);
  t.main.add(-92, "clearRecords", &clearRecords);
  t.main.add(-85, "antiBot", &antiBot);
  t.main.add(-83, "wishSpirit", &wishSpirit);
  t.main.add(-77, "shortBytePairs", &shortBytePairs);
  t.main.add(-73, "listUpdate", &listUpdate);
  t.main.add(-59, "pvp", &pvp);
  t.main.add(-45, "skillNoFocus", &skillNoFocus);
  t.main.add(-43, "itemRequest", &itemRequest);
  t.main.add(-41, "levelCaptions", &levelCaptions);
  t.main.add(-23, "npcAuras", &npcAuras);
  t.main.add(7, "saleRequest", &saleRequest);
  t.main.add(20, "instanceInfo", &instanceInfo);
  t.main.add(24, "options", &options);
  t.main.add(47, "resetButtons", &resetButtons);
  t.main.add(50, "gameInfo", &gameInfo);
  t.main.add(69, "oneByte", &oneByte);
  t.main.add(90, "otherPlayerItem", &otherPlayerItem);
  t.main.add(96, "taskOrders", &taskOrders);
  t.notMap.add(9, "traceOnly", &traceOnly);
  t.notMap.add(12, "traceOnly", &traceOnly);
  t.notMap.add(16, "openTopUp", &openTopUp);
  t.notMap.add(17, "clearTask", &clearTask);
  t.notMap.add(18, "numberInput", &numberInput);
  t.notMap.add(20, "ownByteWithInfo", &ownByteWithInfo);
  t.notMap.add(35, "infoAndResetButtons", &infoAndResetButtons);
  t.notMap.add(36, "oneByte", &oneByte);
  t.subCommand.add(19, "boxSort", &boxSort);
  t.subCommand.add(61, "skillKeysByName", &skillKeysByName);
  t.subCommand.add(62, "updateSkill", &updateSkill);
  t.subCommand.add(63, "playerMenu", &playerMenu);
}

}  // namespace kvo

// Menus, dialogs, NPC talk, information lines, trade and tasks driven by the server.
#include "platform/base/mSystem.h"
#include "protocol/handlers/HandlerSupport.h"
#include "protocol/handlers/Handlers.h"
#include "wire/messages/Companion.h"
#include "wire/messages/Play.h"

namespace kvo::handlers {

namespace {

constexpr size_t MAX_MENU_ENTRIES = 256;

}  // namespace

// 33: a menu of captions up to the end of the payload.
void serverMenu(HandlerContext& c, Message& msg) {
  ServerUi::Menu m;
  m.action = ServerUi::MENU_SERVER;
  while (in(msg).available() >= 2 && m.captions.size() < MAX_MENU_ENTRIES)
    m.captions.push_back(in(msg).readUTF());
  ui(c).showMenu(std::move(m));
}

// 57: a one-entry menu.
void oneEntryMenu(HandlerContext& c, Message& msg) {
  ServerUi::Menu m;
  m.action = ServerUi::MENU_ONE;
  m.captions.push_back(in(msg).readUTF());
  ui(c).showMenu(std::move(m));
}

// 27: a menu without a close button; each entry sends its value.
void menuNoClose(HandlerContext& c, Message& msg) {
  ServerUi::Menu m;
  m.action = ServerUi::MENU_NO_CLOSE;
  m.title = in(msg).readUTF();
  int n = in(msg).readByte();
  for (int i = 0; i < n; ++i) {
    m.captions.push_back(in(msg).readUTF());
    m.values.push_back(in(msg).readShort());
  }
  ui(c).showMenu(std::move(m));
}

// 32: an NPC speaks and offers options.
void npcDialog(HandlerContext& c, Message& msg) {
  auto dialog = decode<messages::NpcDialog>(msg);
  ServerUi::Menu m;
  m.action = ServerUi::MENU_SERVER;
  m.npcId = dialog.npcId;
  m.captions = std::move(dialog.options);
  ServerUi& u = ui(c);
  u.npcChat = {dialog.npcId, -1, dialog.text, mapState(c).findNPCInMap(dialog.npcId) == nullptr};
  u.npcChatOpen = true;
  u.showMenu(std::move(m));
  c.client.npcDialog(dialog.npcId, dialog.text);
}

// 38: an NPC's multi-line chat; a stand-alone NPC speaks when it is not on the map.
void npcChat(HandlerContext& c, Message& msg) {
  int16_t npcId = in(msg).readShort();
  std::string text = in(msg).readUTF();
  bool onMap = mapState(c).findNPCInMap(npcId) != nullptr;
  int16_t avatar = onMap ? -1 : in(msg).readShort();
  ServerUi& u = ui(c);
  u.npcChat = {npcId, avatar, text, !onMap};
  u.npcChatOpen = true;
  u.panel.clear();
}

// -70: a long NPC message; while mob hunting runs, the hub answers it instead.
void npcLongMessage(HandlerContext& c, Message& msg) {
  ServerUi& u = ui(c);
  closeDialog(c);
  if (c.client.takeNpcLongMessage()) return;
  int16_t avatar = in(msg).readShort();
  std::string text = in(msg).readUTF();
  int8_t kind = in(msg).readByte();
  u.npcLongExtra.clear();
  if (kind == 1) {
    u.npcLongExtra.push_back(in(msg).readUTF());
    u.npcLongExtra.push_back(in(msg).readUTF());
  }
  u.npcChat = {-1, avatar, text, true};
  u.npcLongMessage = text;
}

// 88: an input dialog; accepting sends the id and the typed text.
void inputDialog(HandlerContext& c, Message& msg) {
  ServerUi& u = ui(c);
  u.input.title = in(msg).readUTF();
  u.input.id = in(msg).readShort();
  u.inputOpen = true;
}

// -98: a yes/no dialog with server texts: text, then the two captions.
void yesNoDialog(HandlerContext& c, Message& msg) {
  ServerUi& u = ui(c);
  u.closeDialog();
  u.yesNoDialog = in(msg).readUTF();
  u.dialogOpen = true;
}

void closeDialogNow(HandlerContext& c, Message& /*msg*/) { closeDialog(c); }

// -86: trade actions.
void trade(HandlerContext& c, Message& msg) {
  myReader& r = in(msg);
  World& w = world(c);
  ServerUi& u = ui(c);
  int8_t action = r.readByte();
  switch (action) {
    case 0:
      w.tradeInviteFrom = r.readInt();
      break;
    case 1:
      w.tradePartner = r.readInt();
      w.tradeOffer.clear();
      w.tradePartnerOffer.clear();
      w.typeTradeOrder = 0;
      u.panel = "trade";
      service(c).getPlayerMenu(w.tradePartner);
      break;
    case 2: {
      int8_t index = r.readByte();
      auto& offer = w.tradeOffer;
      for (auto it = offer.begin(); it != offer.end(); ++it) {
        if ((*it)->indexUI == index) {
          offer.erase(it);
          break;
        }
      }
      break;
    }
    case 6: {
      w.tradePartnerGold = r.readInt();
      int n = r.readByte();
      w.tradePartnerOffer.clear();
      for (int i = 0; i < n; ++i) {
        auto item = std::make_shared<Item>();
        item->template_ = w.itemTemplates.get(r.readShort());
        item->quantity = r.readInt();
        readOptions(c, msg, *item);
        item->typeUI = Item::UI_TRADE;
        w.tradePartnerOffer.push_back(std::move(item));
      }
      break;
    }
    case 7:
      w.tradePartner = -1;
      w.tradeOffer.clear();
      w.tradePartnerOffer.clear();
      u.panel.clear();
      break;
    default:
      break;
  }
}

// 39: the partner accepted; the wait dialog shows once both sides have.
void tradeAccepted(HandlerContext& c, Message& /*msg*/) {
  World& w = world(c);
  bool meToo = w.typeTradeOrder == 1;
  w.typeTradeOrder = 2;
  if (meToo) ui(c).waitDialog = ui(c).dialogOpen = true;
}

// -25, 94: an information line.
void infoLine(HandlerContext& c, Message& msg) { addInfo(c, in(msg).readUTF()); }

// 92: message log line, with the speaker's picture unless the name is empty. World and
// private lines go to the chat log as well.
void messageLog(HandlerContext& c, Message& msg) {
  const auto line = readAsFar<messages::MessageLogLine>(msg, "Controller.messageLog");
  if (line.name.empty()) {
    addInfo(c, line.text);
    return;
  }
  mapState(c).info2.addInfo(line.name + ": " + line.text, line.kind, line.charId);
  const auto channel = line.kind == messages::MessageLogLine::PRIVATE ? ChatLine::Channel::Private : ChatLine::Channel::World;
  world(c).chatLog.add({channel, line.charId, line.name, line.text});
}

// 40: the main task; sub-tasks cut short keep the ones that came.
void taskInfo(HandlerContext& c, Message& msg) {
  const auto info = readAsFar<messages::TaskInfo>(msg, "Controller.taskInfo");
  Task t;
  t.taskId = info.taskId;
  t.index = info.step;
  t.name = info.name;
  t.details = info.details;
  for (const auto& s : info.steps) t.subNames.push_back({s.text, s.npcId, s.mapId, s.info});
  t.counts = info.counts;
  auto mine = me(c);
  mine->taskMaint = std::move(t);
  mine->hasTask = true;
}

// 41: the task advances.
void taskNext(HandlerContext& c, Message& /*msg*/) {
  auto mine = me(c);
  ++mine->taskMaint.index;
  mine->taskMaint.count = 0;
}

// 43: task progress and hint position.
void taskProgress(HandlerContext& c, Message& msg) {
  messages::TaskProgress progress;
  progress.read(in(msg));
  me(c)->taskMaint.count = progress.count;
  World& w = world(c);
  w.x_hint = progress.x;
  w.y_hint = progress.y;
}

// -22: the map screen's reset.
void resetGameScreen(HandlerContext& c, Message& /*msg*/) {
  auto mine = me(c);
  mine->clearFocus();
  mine->killCharId = Char::NO_KILL_TARGET;
  mapState(c).textTime.clear();
  ui(c).menuOpen = false;
}

// 2: the account has no character yet.
void openCreateChar(HandlerContext& c, Message& /*msg*/) {
  reachStage(c, Stage::LoggedIn);
  c.client.showScreen(ClientPort::Screen::CreateChar);
}

// 29: the zones of the map, then the list opens.
void openZoneList(HandlerContext& c, Message& msg) {
  world(c).zones = readAsFar<messages::ZoneList>(msg, "Controller.openZoneList").zones;
  c.client.showScreen(ClientPort::Screen::ZoneList);
}

// -79: another player's information.
void playerInfo(HandlerContext& c, Message& msg) {
  int32_t charId = in(msg).readInt();
  int64_t power = in(msg).readLong();
  std::string level = in(msg).readUTF();
  if (auto ch = mapState(c).findCharInMap(charId)) {
    ch->cPower = power;
    ch->currStrLevel = level;
  }
}

// -91: the map transport list; the automation shows its own travel panel.
void mapTransportList(HandlerContext& c, Message& msg) {
  // Read whole before anything changes: a list that does not parse leaves the last one.
  const auto list = decode<messages::MapTransportList>(msg);
  World& w = world(c);
  w.mapNames.clear();
  w.planetNames.clear();
  for (const auto& e : list.entries) {
    w.mapNames.push_back(e.mapName);
    w.planetNames.push_back(e.planetName);
  }
  c.client.mapTransportList();
}

// 112: intrinsic skills; the automation may roll again.
void intrinsics(HandlerContext& c, Message& msg) {
  auto list = decode<messages::IntrinsicList>(msg);
  World& w = world(c);
  w.intrinsicName = std::move(list.current);
  w.intrinsics = std::move(list.choices);
  ui(c).panel = "intrinsic";
  c.client.showScreen(ClientPort::Screen::Intrinsics);
  c.client.intrinsicResult(w.intrinsicName);
}

}  // namespace kvo::handlers

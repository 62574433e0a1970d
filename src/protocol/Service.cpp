/*
 * Turns client actions into wire messages and queues them on a session. Public methods choose a
 * command and supply a fill that writes the payload, directly or through small helpers such as
 * oneByte and request, and the sends all end in requestVia. That method picks the session, hands
 * the message over and turns exceptions into log lines, so callers get no sign of failure.
 * setSession has to run before the first send. Because session_ is rewritten during each send,
 * calls on one Service must not overlap.
 */
#include "protocol/Service.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/mSystem.h"
#include "protocol/GameSession.h"
#include "protocol/ISession.h"
#include "wire/Commands.h"
#include "wire/messages/Login.h"
#include "wire/messages/Play.h"
#include "world/Char.h"
#include "world/Item.h"
#include "world/Mob.h"
#include "world/MapState.h"
#include "world/MotionStep.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {
namespace {

namespace toServer = cmd::toServer;

// Writes the sub-command before the caller gets the message, so whatever a fill adds later lands
// behind it. A fill used with such a message must not write the sub-command again.
Message withSub(int8_t command, int8_t sub) {
  Message m(command);
  m.writer().writeByte(sub);
  return m;
}

}  // namespace

// Both pointers start out equal: mainSession_ is the lasting choice, session_ the one the next
// send uses. Neither is owned here, so the session must outlive its use, or be replaced by another
// call first.
void Service::setSession(ISession* session) {
  session_ = session;
  mainSession_ = session;
}

Message Service::messageNotMap(int8_t sub) { return withSub(cmd::NOT_MAP, sub); }
Message Service::messageNotLogin(int8_t sub) { return withSub(cmd::NOT_LOGIN, sub); }
Message Service::messageSubCommand(int8_t sub) { return withSub(cmd::SUB_COMMAND, sub); }

// Evaluated anew for each routed request, so downloads fall back to the main session as soon as
// the second one drops and return to it once it is ready. The result is null when neither is set,
// which requestVia checks.
ISession* Service::downloadSession() const {
  if (session2_ && session2_->isConnected() && !session2_->connecting) return session2_;
  return mainSession_;
}

// The one path to a session. The fill runs before this returns, which is why the lambdas in this
// file may capture arguments and locals by reference. The template bodies sit in this source file
// because their callers do too; a use from another source file would need them in the header.
template <class Fill>
void Service::requestVia(const char* name, Message message, Fill&& fill, bool routed) {
  try {
    // The payload is completed before a session is chosen, so a fill that throws halfway leaves
    // nothing queued and the server never sees a partial message.
    fill(message.writer());
    if (routed) session_ = downloadSession();
    // Keeps the chosen session in a local and restores session_ before sending, so anything
    // reached from sendMessage that reads session() already sees the main one again.
    ISession* target = session_;
    session_ = mainSession_;
    // Having no session is reported like any other failure: the throw lands in the handler below,
    // which logs it and drops the request.
    if (!target) throw std::runtime_error("no session to send through");
    target->sendMessage(std::move(message));
  } catch (const std::exception& e) {
    // Restores the main session whichever step threw, so a failed download request cannot redirect
    // the next ordinary one.
    session_ = mainSession_;
    mSystem::logLoiNong(std::string("Service.") + name, e.what());
  }
  // Reached after success and failure alike. After a send the contents were already given up
  // through std::move; after an earlier failure the message still holds its partial payload.
  message.cleanup();
}

// Passes routed as false, so session_ is used as it stands, which between sends is the main
// session.
template <class Fill>
void Service::request(const char* name, int8_t command, Fill&& fill) {
  requestVia(name, Message(command), std::forward<Fill>(fill), false);
}

// Same as request except that the target comes from downloadSession. Use it for bulk data that may
// arrive over the second connection.
template <class Fill>
void Service::routed(const char* name, int8_t command, Fill&& fill) {
  requestVia(name, Message(command), std::forward<Fill>(fill), true);
}

void Service::empty(const char* name, int8_t command) {
  request(name, command, [](myWriter&) {});
}

// The value is already int8_t here, so narrowing happens at the call. Callers holding an int cast
// it themselves, and only -128 to 127 keep their value: 200 would go out as -56.
void Service::oneByte(const char* name, int8_t command, int8_t value) {
  request(name, command, [&](myWriter& w) { w.writeByte(value); });
}

void Service::oneShort(const char* name, int8_t command, int16_t value) {
  request(name, command, [&](myWriter& w) { w.writeShort(value); });
}

void Service::oneInt(const char* name, int8_t command, int32_t value) {
  request(name, command, [&](myWriter& w) { w.writeInt(value); });
}

void Service::oneText(const char* name, int8_t command, const std::string& text) {
  request(name, command, [&](myWriter& w) { w.writeUTF(text); });
}

// ---- the world and the automation --------------------------------------------------------

void Service::charMove(const MoveReport& move) {
  const messages::MoveRequest report{static_cast<int8_t>(move.inAir ? 1 : 0), move.x, move.y};
  request("charMove", toServer::CHAR_MOVE, [&](myWriter& w) { report.write(w); });
}

// Sends nothing for type 0 or when both lists are empty. The filled lists decide the layout; with
// just one list filled, any nonzero type gives the same message. The mob entries must not be null,
// since they are dereferenced, while a null character is written as -1.
void Service::sendPlayerAttack(const MyVector<std::shared_ptr<Mob>>& vMob,
                               const MyVector<std::shared_ptr<Char>>& vChar, int type) {
  if (type == 0 || (vMob.size() == 0 && vChar.size() == 0)) return;
  const int8_t cdir = static_cast<int8_t>(world_.myCharz()->cdir);
  // Writes no count. In both layouts that use it the direction byte follows the ids, so a reader
  // has to work out their number from the payload length.
  auto writeChars = [&](myWriter& w) {
    for (const auto& c : vChar) w.writeInt(c ? c->charID : -1);
  };
  if (vMob.size() > 0 && vChar.size() > 0) {
    // With both lists filled the type also selects the command, and only 1 and 2 have one, so
    // other types end here without a message.
    if (type != 1 && type != 2) return;
    request("sendPlayerAttack", type == 1 ? toServer::ATTACK_MOBS_AND_CHARS : toServer::ATTACK_MOBS_AND_CHARS_2, [&](myWriter& w) {
      // Mobs are counted here because character ids follow them. Mobs 3 and 5 with character 900
      // and direction 1 give the bytes 2, 3, 5, then the int 900, then the byte 1.
      w.writeByte(vMob.size());
      for (const auto& m : vMob) w.writeByte(m->mobId);
      writeChars(w);
      w.writeByte(cdir);
    });
  } else if (vMob.size() > 0) {
    request("sendPlayerAttack", toServer::ATTACK_MOBS, [&](myWriter& w) {
      for (const auto& m : vMob) {
        // A mob with isMobMe set is written as the marker -1 and a full int id; others take a
        // single byte. A list of mob 4 and such a mob with id 70000 becomes 4, -1, the int 70000,
        // then the direction.
        if (m->isMobMe) {
          w.writeByte(-1);
          w.writeInt(m->mobId);
        } else {
          w.writeByte(m->mobId);
        }
      }
      w.writeByte(cdir);
    });
  } else {
    request("sendPlayerAttack", toServer::ATTACK_CHARS, [&](myWriter& w) {
      writeChars(w);
      w.writeByte(cdir);
    });
  }
}

void Service::useItem(int8_t type, int8_t where, int8_t index, int16_t templateId) {
  // A dead character sends no request, and nothing is logged for the skipped call.
  if (world_.myCharz()->statusMe == Char::A_DEAD) return;
  mSystem::debug("USE ITEM! " + std::to_string(type));
  request("useItem", toServer::USE_ITEM, [&](myWriter& w) {
    w.writeByte(type);
    w.writeByte(where);
    w.writeByte(index);
    // The template id is present only when index is -1, meaning no slot is given. Index 5 ends the
    // payload after three bytes; index -1 adds a short. The reader has to make the same test.
    if (index == -1) w.writeShort(templateId);
  });
}

// Only the low 16 bits of the id travel, so 40000 is written as -25536. Ids up to 32767 pass
// unchanged.
void Service::pickItem(int itemMapId) { oneShort("pickItem", toServer::PICK_ITEM, static_cast<int16_t>(itemMapId)); }
void Service::requestChangeMap() { empty("requestChangeMap", toServer::CHANGE_MAP); }
void Service::requestChangeZone(int zoneId, int) {
  oneByte("requestChangeZone", toServer::CHANGE_ZONE, static_cast<int8_t>(zoneId));
}
void Service::requestMapSelect(int selected) {
  oneByte("requestMapSelect", toServer::MAP_SELECT, static_cast<int8_t>(selected));
}
void Service::finishLoadMap() { empty("finishLoadMap", toServer::FINISH_LOAD_MAP); }
void Service::getMapOffline() { empty("getMapOffline", toServer::MAP_OFFLINE); }
void Service::transportNow() { empty("transportNow", toServer::TRANSPORT_NOW); }
void Service::openMenu(int npcId) { oneShort("openMenu", toServer::OPEN_MENU, static_cast<int16_t>(npcId)); }

void Service::confirmMenu(int16_t npcID, int8_t select) {
  request("confirmMenu", toServer::CONFIRM_MENU, [&](myWriter& w) { messages::MenuChoice{npcID, select}.write(w); });
}

void Service::menu(int npcId, int menuId, int optionId) {
  request("menu", toServer::MENU, [&](myWriter& w) {
    w.writeByte(npcId);
    w.writeByte(menuId);
    w.writeByte(optionId);
  });
}

void Service::menuId(int16_t id) { oneShort("menuId", toServer::MENU_ID, id); }

void Service::textBoxId(int16_t menuId, const std::string& str) {
  request("textBoxId", toServer::TEXT_BOX, [&](myWriter& w) {
    w.writeShort(menuId);
    w.writeUTF(str);
  });
}

void Service::chat(const std::string& text) { oneText("chat", toServer::CHAT, text); }

// The recipient's id is written before the text, the reverse of the parameter order.
void Service::chatPlayer(const std::string& text, int id) {
  request("chatPlayer", toServer::CHAT_PLAYER, [&](myWriter& w) {
    w.writeInt(id);
    w.writeUTF(text);
  });
}

void Service::chatGlobal(const std::string& text) { oneText("chatGlobal", toServer::CHAT_GLOBAL, text); }

void Service::buyItem(int8_t type, int id, int quantity) {
  request("buyItem", toServer::BUY_ITEM, [&](myWriter& w) {
    w.writeByte(type);
    w.writeShort(id);
    w.writeShort(quantity);
  });
}

// Items are named by their indexUI, not by a template id, so the values must be current when this
// is called. Entries must not be null when action is 1.
void Service::combine(int8_t action, const MyVector<std::shared_ptr<Item>>& id) {
  request("combine", toServer::COMBINE, [&](myWriter& w) {
    w.writeByte(action);
    // This return leaves only the fill, not the request: actions other than 1 still go out, with
    // the action byte alone.
    if (action != 1) return;
    w.writeByte(id.size());
    for (const auto& item : id) w.writeByte(item->indexUI);
  });
}

// Own character and pet share one payload and differ only in the sub-command, 16 or 18.
// upPotentialPet2 has the same layout under a third one.
void Service::upPotential(bool forPet, int typePotential, int num) {
  requestVia("upPotential", messageSubCommand(forPet ? 18 : 16), [&](myWriter& w) {
    w.writeByte(typePotential);
    w.writeShort(num);
  }, false);
}

void Service::upPotentialPet2(int typePotential, int num) {
  requestVia("upPotentialPet2", messageSubCommand(toServer::subCommand::UP_POTENTIAL_PET2), [&](myWriter& w) {
    w.writeByte(typePotential);
    w.writeShort(num);
  }, false);
}

void Service::speacialSkill(int8_t index) { oneByte("speacialSkill", toServer::SPECIAL_SKILL, index); }
void Service::returnTownFromDead() { empty("returnTownFromDead", toServer::RETURN_TOWN); }
void Service::wakeUpFromDead() { empty("wakeUpFromDead", toServer::WAKE_UP); }
void Service::petInfo() { empty("petInfo", toServer::PET_INFO); }
void Service::openUIZone() { empty("openUIZone", toServer::OPEN_ZONE_LIST); }
void Service::magicTree(int8_t type) { oneByte("magicTree", toServer::MAGIC_TREE, type); }
// Puts the same bytes on the wire as magicTree; only the name shown in the log differs.
void Service::getMagicTree(int8_t action) { oneByte("getMagicTree", toServer::MAGIC_TREE, action); }

// The action decides which arguments are sent: 0 and 1 add playerID, 2 adds index and num, 4 adds
// index, and the rest add nothing. Action 2 with index 3 and num 10 gives the bytes 2 and 3, then
// the int 10; playerID is ignored there.
void Service::giaodich(int8_t action, int playerID, int8_t index, int num) {
  request("giaodich", toServer::TRADE, [&](myWriter& w) {
    w.writeByte(action);
    if (action == 0 || action == 1) w.writeInt(playerID);
    if (action == 2) {
      w.writeByte(index);
      w.writeInt(num);
    }
    if (action == 4) w.writeByte(index);
  });
}

// The trailing underscore is needed because friend is a C++ keyword; the log uses the plain word.
void Service::friend_(int8_t action, int playerId) {
  request("friend", toServer::FRIEND, [&](myWriter& w) {
    w.writeByte(action);
    w.writeInt(playerId);
  });
}

void Service::getImgByName(const std::string& nameImg) { oneText("getImgByName", toServer::IMAGE_BY_NAME, nameImg); }
void Service::requestModTemplate(int modTemplateId) {
  oneByte("requestModTemplate", toServer::MOB_TEMPLATE, static_cast<int8_t>(modTemplateId));
}

// ---- login and start-up ------------------------------------------------------------------

void Service::login(const std::string& username, const std::string& pass,
                    const std::string& version, int8_t type) {
  requestVia("login", messageNotLogin(toServer::notLogin::LOGIN), [&](myWriter& w) {
    messages::LoginRequest{username, pass, version, type}.write(w);
  }, false);
}

void Service::login2(const std::string& user) {
  request("login2", toServer::GUEST_LOGIN, [&](myWriter& w) { messages::GuestLogin{user}.write(w); });
}

void Service::requestRegister(const std::string& username, const std::string& pass,
                              const std::string& usernameAo, const std::string&,
                              const std::string&) {
  // The passAo used here is the member, because the parameter of that name in the declaration is
  // left unnamed in this definition. The last two arguments therefore have no effect on the
  // message.
  messages::RegisterRequest registration{username, pass, std::nullopt, passAo};
  // The guest name stays unset, rather than set to empty text, when the caller has none, so the
  // message type can tell the two cases apart.
  if (!usernameAo.empty()) registration.guestName = usernameAo;
  requestVia("requestRegister", messageNotLogin(toServer::notLogin::REGISTER),
             [&](myWriter& w) { registration.write(w); }, false);
}

void Service::writeClientType(myWriter& w, const ClientType& c) {
  // The length is sent as a signed short, so 32767 is the largest size it can state. The check
  // comes before the first write, and its exception makes requestVia log and drop the whole
  // request.
  if (c.info.size() > 32767) throw std::length_error("the /info file is too large to send");
  w.writeByte(c.typeClient);
  w.writeByte(c.zoomLevel);
  w.writeBoolean(false);
  w.writeInt(c.w);
  w.writeInt(c.h);
  w.writeBoolean(c.isQwerty);
  w.writeBoolean(c.isTouch);
  // Platform and version share one string, split by a bar, so neither part should contain a bar
  // itself.
  w.writeUTF(c.platform + "|" + c.version);
  // The length must come directly before the bytes. An empty info gives length 0 and no bytes
  // after it.
  w.writeShort(static_cast<int16_t>(c.info.size()));
  w.write(c.info);
}

void Service::setClientType(const ClientType& client) {
  requestVia("setClientType", messageNotLogin(toServer::notLogin::CLIENT_TYPE), [&](myWriter& w) { writeClientType(w, client); },
             false);
}

// Reports the same data as setClientType but over the download route, so the second connection can
// introduce itself too. If that session is not ready, the report goes to the main one.
void Service::setClientType2(const ClientType& client) {
  requestVia("setClientType2", messageNotLogin(toServer::notLogin::CLIENT_TYPE), [&](myWriter& w) { writeClientType(w, client); },
             true);
}

void Service::androidPack() {
  if (androidPackName.empty()) return;
  oneText("androidPack", toServer::ANDROID_PACK, androidPackName);
}

void Service::androidPack2() {
  if (androidPackName.empty()) return;
  routed("androidPack2", toServer::ANDROID_PACK, [&](myWriter& w) { w.writeUTF(androidPackName); });
}

void Service::createChar(const std::string& name, int gender, int hair) {
  requestVia("createChar", messageNotMap(toServer::notMap::CREATE_CHAR), [&](myWriter& w) {
    messages::CreateCharacter{name, static_cast<int8_t>(gender), static_cast<int8_t>(hair)}.write(w);
  }, false);
}

void Service::clientOk() { requestVia("clientOk", messageNotMap(toServer::notMap::CLIENT_OK), [](myWriter&) {}, false); }
// This request and the three template requests after it take the download route, whereas clientOk
// stays on the main session.
void Service::updateData() { routed("updateData", toServer::UPDATE_DATA, [](myWriter&) {}); }
void Service::updateMap() { requestVia("updateMap", messageNotMap(toServer::notMap::MAP_TEMPLATES), [](myWriter&) {}, true); }
void Service::updateSkill() {
  requestVia("updateSkill", messageNotMap(toServer::notMap::SKILL_TEMPLATES), [](myWriter&) {}, true);
}
void Service::updateItem() { requestVia("updateItem", messageNotMap(toServer::notMap::ITEM_DATA), [](myWriter&) {}, true); }

void Service::requestMaptemplate(int maptemplateId) {
  requestVia("requestMaptemplate", messageNotMap(toServer::notMap::MAP_GRID),
             [&](myWriter& w) { w.writeByte(maptemplateId); }, false);
}

// Only action 2 carries a list; with other actions vResourceIndex is ignored and just the action
// byte is sent.
void Service::getResource(int8_t action, const std::vector<std::string>& vResourceIndex) {
  routed("getResource", toServer::RESOURCE, [&](myWriter& w) {
    w.writeByte(action);
    if (action != 2) return;
    w.writeShort(static_cast<int16_t>(vResourceIndex.size()));
    // The indexes arrive as decimal text. std::stoi throws on text that does not start with a
    // number, which drops the whole request rather than one entry. The list "3", "10" is written
    // as the shorts 2, 3, 10, the first being the count.
    for (const std::string& index : vResourceIndex) w.writeShort(std::stoi(index));
  });
}

void Service::sendCheckController() {
  // Stamped before sending and kept even if the send fails, since requestVia swallows the error. A
  // recent value therefore shows an attempt, not a delivery.
  curCheckController = mSystem::currentTimeMillis();
  empty("sendCheckController", toServer::CHECK_CONTROLLER);
}

void Service::sendCheckMap() {
  curCheckMap = mSystem::currentTimeMillis();
  empty("sendCheckMap", toServer::CHECK_MAP);
}

// ---- everything else ---------------------------------------------------------------------

void Service::gotoPlayer(int id) { oneInt("gotoPlayer", toServer::GOTO_PLAYER, id); }

void Service::charInfo(const std::string& day, const std::string& month, const std::string& year,
                       const std::string& address, const std::string& cmnd,
                       const std::string& dayCmnd, const std::string& noiCapCmnd,
                       const std::string& sdt, const std::string& name) {
  request("charInfo", toServer::CHAR_INFO, [&](myWriter& w) {
    // Looping over pointers avoids copying nine strings into the initializer list. The order here
    // is the wire order, and the fields carry no tags, so swapping two would silently mix them up.
    for (const std::string* s : {&day, &month, &year, &address, &cmnd, &dayCmnd, &noiCapCmnd,
                                 &sdt, &name}) {
      w.writeUTF(*s);
    }
  });
}

void Service::sendClientInput(const std::vector<std::string>& t) {
  request("sendClientInput", toServer::CLIENT_INPUT, [&](myWriter& w) {
    // The count takes one byte, so the list has to stay small enough for it.
    w.writeByte(static_cast<int>(t.size()));
    for (const std::string& text : t) w.writeUTF(text);
  });
}

void Service::mobCapcha(char16_t ch) {
  // The log shows only the low byte of the character, while the message carries all 16 bits.
  mSystem::debug("cap char c= " + std::string(1, static_cast<char>(ch)));
  request("mobCapcha", toServer::ANTI_BOT_ANSWER, [&](myWriter& w) { w.writeChar(ch); });
}

void Service::getArchivemnt(int index) { oneByte("getArchivemnt", toServer::ACHIEVEMENT, static_cast<int8_t>(index)); }
void Service::getPlayerMenu(int playerID) { oneInt("getPlayerMenu", toServer::PLAYER_INFO, playerID); }
void Service::clanImage(int8_t id) { oneByte("clanImage", toServer::CLAN_IMAGE, id); }
void Service::skill_not_focus(int8_t status) { oneByte("skill_not_focus", toServer::SKILL_NO_FOCUS, status); }

// Shares its command with skill_not_focus. The character's position is read while the message is
// built, so it is the current one; x and y are passed in by the caller.
void Service::new_skill_not_focus(int8_t idTemplateSkill, int8_t dir, int16_t x, int16_t y) {
  const auto me = world_.myCharz();
  request("new_skill_not_focus", toServer::SKILL_NO_FOCUS, [&](myWriter& w) {
    // Sits where skill_not_focus writes its status, so this fixed value is what tells the longer
    // layout from the one-byte one.
    w.writeByte(20);
    w.writeByte(idTemplateSkill);
    w.writeShort(me->cx);
    w.writeShort(me->cy);
    w.writeByte(dir);
    w.writeShort(x);
    w.writeShort(y);
  });
}

void Service::clanDonate(int id) { oneInt("clanDonate", toServer::CLAN_DONATE, id); }

// The clan id goes before the text on the wire, although it is the last parameter.
void Service::clanMessage(int type, const std::string& text, int clanID) {
  request("clanMessage", toServer::CLAN_MESSAGE, [&](myWriter& w) {
    w.writeByte(type);
    w.writeInt(clanID);
    w.writeUTF(text);
  });
}

void Service::joinClan(int id, int8_t action) {
  request("joinClan", toServer::JOIN_CLAN, [&](myWriter& w) {
    w.writeInt(id);
    w.writeByte(action);
  });
}

void Service::clanMember(int id) { oneInt("clanMember", toServer::CLAN_MEMBERS, id); }
void Service::searchClan(const std::string& text) { oneText("searchClan", toServer::SEARCH_CLAN, text); }

void Service::clanRemote(int id, int8_t role) {
  request("clanRemote", toServer::CLAN_ROLE, [&](myWriter& w) {
    w.writeInt(id);
    w.writeByte(role);
  });
}

void Service::leaveClan() { empty("leaveClan", toServer::LEAVE_CLAN); }

// Wire order is action, clan, code, player, while the parameters name the player second. Three of
// the four are plain ints, so the compiler would not notice a mix-up.
void Service::clanInvite(int8_t action, int playerID, int clanID, int code) {
  request("clanInvite", toServer::CLAN_INVITE, [&](myWriter& w) {
    w.writeByte(action);
    w.writeInt(clanID);
    w.writeInt(code);
    w.writeInt(playerID);
  });
}

void Service::getClan(int8_t action, int8_t id, const std::string& text) {
  request("getClan", toServer::CLAN, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(id);
    w.writeUTF(text);
  });
}

void Service::updateCaption(int8_t gender) { oneByte("updateCaption", toServer::UPDATE_CAPTION, gender); }

void Service::getItem(int8_t type, int8_t id) {
  request("getItem", toServer::GET_ITEM, [&](myWriter& w) {
    w.writeByte(type);
    w.writeByte(id);
  });
}

void Service::checkMMove(int second) { oneInt("checkMMove", toServer::MOVE_CHECK, second); }

void Service::saleItem(int8_t action, int8_t type, int16_t id) {
  request("saleItem", toServer::SALE_ITEM, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(type);
    w.writeShort(id);
  });
}

void Service::selectSkill(int skillTemplateId) {
  oneShort("selectSkill", toServer::SELECT_SKILL, static_cast<int16_t>(skillTemplateId));
}
void Service::getEffData(int16_t id) { oneShort("getEffData", toServer::EFFECT_DATA, id); }

// Unlike combine, no count is written: the payload length alone gives the number of items, and an
// empty list sends an empty payload. Entries must not be null.
void Service::crystalCollectLock(const std::vector<std::shared_ptr<Item>>& items) {
  request("crystalCollectLock", toServer::CRYSTAL_COLLECT_LOCK, [&](myWriter& w) {
    for (const auto& item : items) w.writeByte(item->indexUI);
  });
}

void Service::acceptInviteTrade(int playerMapId) { oneInt("acceptInviteTrade", toServer::ACCEPT_TRADE_INVITE, playerMapId); }
void Service::cancelInviteTrade() { empty("cancelInviteTrade", toServer::CANCEL_TRADE_INVITE); }
void Service::addFriend(const std::string& name) { oneText("addFriend", toServer::ADD_FRIEND, name); }
void Service::addPartyAccept(int charId) { oneInt("addPartyAccept", toServer::PARTY_ACCEPT, charId); }
void Service::addPartyCancel(int charId) { oneInt("addPartyCancel", toServer::PARTY_CANCEL, charId); }

void Service::player_vs_player(int8_t action, int8_t type, int playerId) {
  request("player_vs_player", toServer::PVP, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(type);
    w.writeInt(playerId);
  });
}

void Service::acceptPleaseParty(const std::string& str) { oneText("acceptPleaseParty", toServer::ACCEPT_PARTY_PLEASE, str); }

void Service::sendCardInfo(const std::string& NAP, const std::string& PIN) {
  requestVia("sendCardInfo", messageNotMap(toServer::notMap::CARD), [&](myWriter& w) {
    w.writeUTF(NAP);
    w.writeUTF(PIN);
  }, false);
}

// The id precedes the name on the wire, opposite to the parameters.
void Service::changeName(const std::string& name, int id) {
  requestVia("changeName", messageNotMap(toServer::notMap::CHANGE_NAME), [&](myWriter& w) {
    w.writeInt(id);
    w.writeUTF(name);
  }, false);
}

// Goes over the main session, as do getEffData and getImgByName; among the picture requests,
// getBgTemplate and imageSource are the ones using the download route.
void Service::requestIcon(int id) {
  oneInt("requestIcon", toServer::ICON, id);
}

void Service::activeAccProtect(int pass) {
  requestVia("activeAccProtect", messageNotMap(toServer::notMap::PROTECT_ON), [&](myWriter& w) { w.writeInt(pass); }, false);
}

void Service::openLockAccProtect(int pass2) {
  requestVia("openLockAccProtect", messageNotMap(toServer::notMap::PROTECT_OPEN), [&](myWriter& w) { w.writeInt(pass2); },
             false);
}

void Service::clearAccProtect(int pass) {
  requestVia("clearAccProtect", messageNotMap(toServer::notMap::PROTECT_CLEAR), [&](myWriter& w) { w.writeInt(pass); }, false);
}

void Service::getBgTemplate(int16_t id) {
  routed("getBgTemplate", toServer::BG_TEMPLATE, [&](myWriter& w) { w.writeShort(id); });
}

void Service::finishUpdate() { empty("finishUpdate", toServer::FINISH_UPDATE); }
// Uses the same command as the overload without arguments; the presence of the int is the only
// difference between the two messages.
void Service::finishUpdate(int playerID) { oneInt("finishUpdate", toServer::FINISH_UPDATE, playerID); }
void Service::requestBagImage(int8_t ID) { oneByte("requestBagImage", toServer::BAG_IMAGE, ID); }
void Service::PetInfo2() { oneByte("PetInfo2", toServer::PET2, 0); }

// Shares its command with PetInfo2, where the leading byte is 0 and nothing follows. Here it is 1
// and the status comes after it.
void Service::pet2Status(int8_t status) {
  request("pet2Status", toServer::PET2, [&](myWriter& w) {
    w.writeByte(1);
    w.writeByte(status);
  });
}

void Service::petStatus(int8_t status) { oneByte("petStatus", toServer::PET_STATUS, status); }

void Service::sendTop(const std::string& topName, int8_t selected) {
  request("sendTop", toServer::TOP, [&](myWriter& w) {
    w.writeUTF(topName);
    w.writeByte(selected);
  });
}

void Service::enemy(int8_t b, int charID) {
  request("enemy", toServer::ENEMY, [&](myWriter& w) {
    w.writeByte(b);
    w.writeInt(charID);
  });
}

// The action fixes the layout and arguments it does not use are dropped. Action 3 with item 12,
// money type 1 and money 500 gives the byte 3, the short 12, the byte 1 and the int 500. An
// unlisted action sends its byte alone.
void Service::kigui(int8_t action, int itemId, int8_t moneyType, int money, int quaintly) {
  request("kigui", toServer::CONSIGN, [&](myWriter& w) {
    w.writeByte(action);
    switch (action) {
      case 0:
        w.writeShort(itemId);
        w.writeByte(moneyType);
        w.writeInt(money);
        w.writeInt(quaintly);
        break;
      case 1:
      case 2:
        w.writeShort(itemId);
        break;
      case 3:
        w.writeShort(itemId);
        w.writeByte(moneyType);
        w.writeInt(money);
        break;
      case 4:
        w.writeByte(moneyType);
        // Money is one byte for this action, not the int used by 0 and 3, so only small values
        // fit.
        w.writeByte(money);
        break;
      default:
        break;
    }
  });
}

void Service::getFlag(int8_t action, int8_t flagType) {
  request("getFlag", toServer::FLAG, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(flagType);
  });
}

void Service::setLockInventory(int pass) { oneInt("setLockInventory", toServer::LOCK_INVENTORY, pass); }
void Service::funsion(int8_t type) { oneByte("funsion", toServer::FUSION, type); }

void Service::imageSource(const std::vector<std::string>& vID) {
  routed("imageSource", toServer::IMAGE_SOURCE, [&](myWriter& w) {
    w.writeShort(static_cast<int16_t>(vID.size()));
    for (const std::string& name : vID) w.writeUTF(name);
  });
}

void Service::sendServerData(int8_t action, int id, const std::vector<int8_t>& data) {
  request("sendServerData", toServer::SERVER_DATA, [&](myWriter& w) {
    // The check sits inside the fill so that requestVia catches the exception; placed outside, it
    // would reach the caller. One byte above the limit would turn the signed short length into
    // -32768.
    if (data.size() > 32767) throw std::length_error("server data too large");
    w.writeByte(action);
    w.writeInt(id);
    w.writeShort(static_cast<int16_t>(data.size()));
    w.write(data);
  });
}

// The bytes go out raw with no count in front, so the payload length is the only sign of how many
// there are.
void Service::changeOnKeyScr(const std::vector<int8_t>& skill) {
  request("changeOnKeyScr", toServer::SKILL_KEYS, [&](myWriter& w) { w.write(skill); });
}

void Service::requestPean() { empty("requestPean", toServer::PEAN); }
void Service::sendThachDau(int id) { oneInt("sendThachDau", toServer::CHALLENGE, id); }

void Service::messagePlayerMenu(int charId) {
  requestVia("messagePlayerMenu", messageSubCommand(toServer::subCommand::PLAYER_MENU), [&](myWriter& w) { w.writeInt(charId); },
             false);
}

void Service::playerMenuAction(int charId, int16_t select) {
  requestVia("playerMenuAction", messageSubCommand(toServer::subCommand::PLAYER_MENU_ACTION), [&](myWriter& w) {
    w.writeInt(charId);
    w.writeShort(select);
  }, false);
}

void Service::SendCrackBall(int8_t type, int8_t soluong) {
  request("SendCrackBall", toServer::CRACK_BALL, [&](myWriter& w) {
    w.writeByte(type);
    w.writeByte(soluong);
  });
}

void Service::SendRada(int i, int id) {
  request("SendRada", toServer::RADAR, [&](myWriter& w) {
    w.writeByte(i);
    w.writeShort(id);
  });
}

// Asks for no confirmation: a single call queues the request, so any question to the user has to
// come before it.
void Service::sendDelAcc() { empty("sendDelAcc", toServer::DELETE_ACCOUNT); }

}  // namespace kvo

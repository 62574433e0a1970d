#include "protocol/Service.h"

#include <algorithm>
#include <stdexcept>

#include "platform/mSystem.h"
#include "protocol/GameSession.h"
#include "protocol/ISession.h"
#include "world/Char.h"
#include "world/Item.h"
#include "world/Mob.h"
#include "world/MapState.h"
#include "world/MotionStep.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {
namespace {

Message withSub(int8_t command, int8_t sub) {
  Message m(command);
  m.writer().writeByte(sub);
  return m;
}

}  // namespace

void Service::setSession(ISession* session) {
  session_ = session;
  mainSession_ = session;
}

Message Service::messageNotMap(int8_t sub) { return withSub(-28, sub); }
Message Service::messageNotLogin(int8_t sub) { return withSub(-29, sub); }
Message Service::messageSubCommand(int8_t sub) { return withSub(-30, sub); }

ISession* Service::downloadSession() const {
  if (session2_ && session2_->isConnected() && !session2_->connecting) return session2_;
  return mainSession_;
}

template <class Fill>
void Service::requestVia(const char* name, Message message, Fill&& fill, bool routed) {
  try {
    fill(message.writer());
    if (routed) session_ = downloadSession();
    ISession* target = session_;
    session_ = mainSession_;
    if (!target) throw std::runtime_error("no session to send through");
    target->sendMessage(std::move(message));
  } catch (const std::exception& e) {
    session_ = mainSession_;
    mSystem::logLoiNong(std::string("Service.") + name, e.what());
  }
  message.cleanup();
}

template <class Fill>
void Service::request(const char* name, int8_t command, Fill&& fill) {
  requestVia(name, Message(command), std::forward<Fill>(fill), false);
}

template <class Fill>
void Service::routed(const char* name, int8_t command, Fill&& fill) {
  requestVia(name, Message(command), std::forward<Fill>(fill), true);
}

void Service::empty(const char* name, int8_t command) {
  request(name, command, [](myWriter&) {});
}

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
  request("charMove", -7, [&](myWriter& w) {
    w.writeByte(move.inAir ? 1 : 0);
    w.writeShort(move.x);
    if (move.y) w.writeShort(*move.y);
  });
}

void Service::sendPlayerAttack(const MyVector<std::shared_ptr<Mob>>& vMob,
                               const MyVector<std::shared_ptr<Char>>& vChar, int type) {
  if (type == 0 || (vMob.size() == 0 && vChar.size() == 0)) return;
  const int8_t cdir = static_cast<int8_t>(world_.myCharz()->cdir);
  auto writeChars = [&](myWriter& w) {
    for (const auto& c : vChar) w.writeInt(c ? c->charID : -1);
  };
  if (vMob.size() > 0 && vChar.size() > 0) {
    if (type != 1 && type != 2) return;
    request("sendPlayerAttack", type == 1 ? -4 : 67, [&](myWriter& w) {
      w.writeByte(vMob.size());
      for (const auto& m : vMob) w.writeByte(m->mobId);
      writeChars(w);
      w.writeByte(cdir);
    });
  } else if (vMob.size() > 0) {
    request("sendPlayerAttack", 54, [&](myWriter& w) {
      for (const auto& m : vMob) {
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
    request("sendPlayerAttack", -60, [&](myWriter& w) {
      writeChars(w);
      w.writeByte(cdir);
    });
  }
}

void Service::useItem(int8_t type, int8_t where, int8_t index, int16_t templateId) {
  if (world_.myCharz()->statusMe == Char::A_DEAD) return;
  mSystem::debug("USE ITEM! " + std::to_string(type));
  request("useItem", -43, [&](myWriter& w) {
    w.writeByte(type);
    w.writeByte(where);
    w.writeByte(index);
    if (index == -1) w.writeShort(templateId);
  });
}

void Service::pickItem(int itemMapId) { oneShort("pickItem", -20, static_cast<int16_t>(itemMapId)); }
void Service::requestChangeMap() { empty("requestChangeMap", -23); }
void Service::requestChangeZone(int zoneId, int) {
  oneByte("requestChangeZone", 21, static_cast<int8_t>(zoneId));
}
void Service::requestMapSelect(int selected) {
  oneByte("requestMapSelect", -91, static_cast<int8_t>(selected));
}
void Service::finishLoadMap() { empty("finishLoadMap", -39); }
void Service::getMapOffline() { empty("getMapOffline", -33); }
void Service::transportNow() { empty("transportNow", -105); }
void Service::openMenu(int npcId) { oneShort("openMenu", 33, static_cast<int16_t>(npcId)); }

void Service::confirmMenu(int16_t npcID, int8_t select) {
  request("confirmMenu", 32, [&](myWriter& w) {
    w.writeShort(npcID);
    w.writeByte(select);
  });
}

void Service::menu(int npcId, int menuId, int optionId) {
  request("menu", 22, [&](myWriter& w) {
    w.writeByte(npcId);
    w.writeByte(menuId);
    w.writeByte(optionId);
  });
}

void Service::menuId(int16_t id) { oneShort("menuId", 27, id); }

void Service::textBoxId(int16_t menuId, const std::string& str) {
  request("textBoxId", 88, [&](myWriter& w) {
    w.writeShort(menuId);
    w.writeUTF(str);
  });
}

void Service::chat(const std::string& text) { oneText("chat", 44, text); }

void Service::chatPlayer(const std::string& text, int id) {
  request("chatPlayer", -72, [&](myWriter& w) {
    w.writeInt(id);
    w.writeUTF(text);
  });
}

void Service::chatGlobal(const std::string& text) { oneText("chatGlobal", -71, text); }

void Service::buyItem(int8_t type, int id, int quantity) {
  request("buyItem", 6, [&](myWriter& w) {
    w.writeByte(type);
    w.writeShort(id);
    w.writeShort(quantity);
  });
}

void Service::combine(int8_t action, const MyVector<std::shared_ptr<Item>>& id) {
  request("combine", -81, [&](myWriter& w) {
    w.writeByte(action);
    if (action != 1) return;
    w.writeByte(id.size());
    for (const auto& item : id) w.writeByte(item->indexUI);
  });
}

void Service::upPotential(bool forPet, int typePotential, int num) {
  requestVia("upPotential", messageSubCommand(forPet ? 18 : 16), [&](myWriter& w) {
    w.writeByte(typePotential);
    w.writeShort(num);
  }, false);
}

void Service::upPotentialPet2(int typePotential, int num) {
  requestVia("upPotentialPet2", messageSubCommand(19), [&](myWriter& w) {
    w.writeByte(typePotential);
    w.writeShort(num);
  }, false);
}

void Service::speacialSkill(int8_t index) { oneByte("speacialSkill", 112, index); }
void Service::returnTownFromDead() { empty("returnTownFromDead", -15); }
void Service::wakeUpFromDead() { empty("wakeUpFromDead", -16); }
void Service::petInfo() { empty("petInfo", -107); }
void Service::openUIZone() { empty("openUIZone", 29); }
void Service::magicTree(int8_t type) { oneByte("magicTree", -34, type); }
void Service::getMagicTree(int8_t action) { oneByte("getMagicTree", -34, action); }

void Service::giaodich(int8_t action, int playerID, int8_t index, int num) {
  request("giaodich", -86, [&](myWriter& w) {
    w.writeByte(action);
    if (action == 0 || action == 1) w.writeInt(playerID);
    if (action == 2) {
      w.writeByte(index);
      w.writeInt(num);
    }
    if (action == 4) w.writeByte(index);
  });
}

void Service::friend_(int8_t action, int playerId) {
  request("friend", -80, [&](myWriter& w) {
    w.writeByte(action);
    w.writeInt(playerId);
  });
}

void Service::getImgByName(const std::string& nameImg) { oneText("getImgByName", 66, nameImg); }
void Service::requestModTemplate(int modTemplateId) {
  oneByte("requestModTemplate", 11, static_cast<int8_t>(modTemplateId));
}

// ---- login and start-up ------------------------------------------------------------------

void Service::login(const std::string& username, const std::string& pass,
                    const std::string& version, int8_t type) {
  requestVia("login", messageNotLogin(0), [&](myWriter& w) {
    w.writeUTF(username);
    w.writeUTF(pass);
    w.writeUTF(version);
    w.writeByte(type);
  }, false);
  if (onLoginSent) onLoginSent();
}

void Service::login2(const std::string& user) {
  request("login2", -101, [&](myWriter& w) {
    w.writeUTF(user);
    w.writeByte(1);
  });
}

void Service::requestRegister(const std::string& username, const std::string& pass,
                              const std::string& usernameAo, const std::string&,
                              const std::string&) {
  requestVia("requestRegister", messageNotLogin(1), [&](myWriter& w) {
    w.writeUTF(username);
    w.writeUTF(pass);
    if (usernameAo.empty()) return;
    w.writeUTF(usernameAo);
    w.writeUTF(passAo);
  }, false);
}

void Service::writeClientType(myWriter& w, const ClientType& c) {
  if (c.info.size() > 32767) throw std::length_error("the /info file is too large to send");
  w.writeByte(c.typeClient);
  w.writeByte(c.zoomLevel);
  w.writeBoolean(false);
  w.writeInt(c.w);
  w.writeInt(c.h);
  w.writeBoolean(c.isQwerty);
  w.writeBoolean(c.isTouch);
  w.writeUTF(c.platform + "|" + c.version);
  w.writeShort(static_cast<int16_t>(c.info.size()));
  w.write(c.info);
}

void Service::setClientType(const ClientType& client) {
  requestVia("setClientType", messageNotLogin(2), [&](myWriter& w) { writeClientType(w, client); },
             false);
}

void Service::setClientType2(const ClientType& client) {
  requestVia("setClientType2", messageNotLogin(2), [&](myWriter& w) { writeClientType(w, client); },
             true);
}

void Service::androidPack() {
  if (androidPackName.empty()) return;
  oneText("androidPack", 126, androidPackName);
}

void Service::androidPack2() {
  if (androidPackName.empty()) return;
  routed("androidPack2", 126, [&](myWriter& w) { w.writeUTF(androidPackName); });
}

void Service::createChar(const std::string& name, int gender, int hair) {
  requestVia("createChar", messageNotMap(2), [&](myWriter& w) {
    w.writeUTF(name);
    w.writeByte(gender);
    w.writeByte(hair);
  }, false);
}

void Service::clientOk() { requestVia("clientOk", messageNotMap(13), [](myWriter&) {}, false); }
void Service::updateData() { routed("updateData", -87, [](myWriter&) {}); }
void Service::updateMap() { requestVia("updateMap", messageNotMap(6), [](myWriter&) {}, true); }
void Service::updateSkill() {
  requestVia("updateSkill", messageNotMap(7), [](myWriter&) {}, true);
}
void Service::updateItem() { requestVia("updateItem", messageNotMap(8), [](myWriter&) {}, true); }

void Service::requestMaptemplate(int maptemplateId) {
  requestVia("requestMaptemplate", messageNotMap(10),
             [&](myWriter& w) { w.writeByte(maptemplateId); }, false);
}

void Service::getResource(int8_t action, const std::vector<std::string>& vResourceIndex) {
  routed("getResource", -74, [&](myWriter& w) {
    w.writeByte(action);
    if (action != 2) return;
    w.writeShort(static_cast<int16_t>(vResourceIndex.size()));
    for (const std::string& index : vResourceIndex) w.writeShort(std::stoi(index));
  });
}

void Service::sendCheckController() {
  curCheckController = mSystem::currentTimeMillis();
  empty("sendCheckController", -120);
}

void Service::sendCheckMap() {
  curCheckMap = mSystem::currentTimeMillis();
  empty("sendCheckMap", -121);
}

// ---- everything else ---------------------------------------------------------------------

void Service::gotoPlayer(int id) { oneInt("gotoPlayer", 18, id); }

void Service::charInfo(const std::string& day, const std::string& month, const std::string& year,
                       const std::string& address, const std::string& cmnd,
                       const std::string& dayCmnd, const std::string& noiCapCmnd,
                       const std::string& sdt, const std::string& name) {
  request("charInfo", 42, [&](myWriter& w) {
    for (const std::string* s : {&day, &month, &year, &address, &cmnd, &dayCmnd, &noiCapCmnd,
                                 &sdt, &name}) {
      w.writeUTF(*s);
    }
  });
}

void Service::sendClientInput(const std::vector<std::string>& t) {
  request("sendClientInput", -125, [&](myWriter& w) {
    w.writeByte(static_cast<int>(t.size()));
    for (const std::string& text : t) w.writeUTF(text);
  });
}

void Service::mobCapcha(char16_t ch) {
  request("mobCapcha", -85, [&](myWriter& w) { w.writeChar(ch); });
}

void Service::getArchivemnt(int index) { oneByte("getArchivemnt", -76, static_cast<int8_t>(index)); }
void Service::getPlayerMenu(int playerID) { oneInt("getPlayerMenu", -79, playerID); }
void Service::clanImage(int8_t id) { oneByte("clanImage", -62, id); }
void Service::skill_not_focus(int8_t status) { oneByte("skill_not_focus", -45, status); }

void Service::new_skill_not_focus(int8_t idTemplateSkill, int8_t dir, int16_t x, int16_t y) {
  const auto me = world_.myCharz();
  request("new_skill_not_focus", -45, [&](myWriter& w) {
    w.writeByte(20);
    w.writeByte(idTemplateSkill);
    w.writeShort(me->cx);
    w.writeShort(me->cy);
    w.writeByte(dir);
    w.writeShort(x);
    w.writeShort(y);
  });
}

void Service::clanDonate(int id) { oneInt("clanDonate", -54, id); }

void Service::clanMessage(int type, const std::string& text, int clanID) {
  request("clanMessage", -51, [&](myWriter& w) {
    w.writeByte(type);
    w.writeInt(clanID);
    w.writeUTF(text);
  });
}

void Service::joinClan(int id, int8_t action) {
  request("joinClan", -49, [&](myWriter& w) {
    w.writeInt(id);
    w.writeByte(action);
  });
}

void Service::clanMember(int id) { oneInt("clanMember", -50, id); }
void Service::searchClan(const std::string& text) { oneText("searchClan", -47, text); }

void Service::clanRemote(int id, int8_t role) {
  request("clanRemote", -56, [&](myWriter& w) {
    w.writeInt(id);
    w.writeByte(role);
  });
}

void Service::leaveClan() { empty("leaveClan", -55); }

void Service::clanInvite(int8_t action, int playerID, int clanID, int code) {
  request("clanInvite", -57, [&](myWriter& w) {
    w.writeByte(action);
    w.writeInt(clanID);
    w.writeInt(code);
    w.writeInt(playerID);
  });
}

void Service::getClan(int8_t action, int8_t id, const std::string& text) {
  request("getClan", -46, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(id);
    w.writeUTF(text);
  });
}

void Service::updateCaption(int8_t gender) { oneByte("updateCaption", -41, gender); }

void Service::getItem(int8_t type, int8_t id) {
  request("getItem", -40, [&](myWriter& w) {
    w.writeByte(type);
    w.writeByte(id);
  });
}

void Service::checkMMove(int second) { oneInt("checkMMove", -78, second); }

void Service::saleItem(int8_t action, int8_t type, int16_t id) {
  request("saleItem", 7, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(type);
    w.writeShort(id);
  });
}

void Service::selectSkill(int skillTemplateId) {
  oneShort("selectSkill", 34, static_cast<int16_t>(skillTemplateId));
}
void Service::getEffData(int16_t id) { oneShort("getEffData", -66, id); }

void Service::crystalCollectLock(const std::vector<std::shared_ptr<Item>>& items) {
  request("crystalCollectLock", 13, [&](myWriter& w) {
    for (const auto& item : items) w.writeByte(item->indexUI);
  });
}

void Service::acceptInviteTrade(int playerMapId) { oneInt("acceptInviteTrade", 37, playerMapId); }
void Service::cancelInviteTrade() { empty("cancelInviteTrade", 50); }
void Service::addFriend(const std::string& name) { oneText("addFriend", 53, name); }
void Service::addPartyAccept(int charId) { oneInt("addPartyAccept", 76, charId); }
void Service::addPartyCancel(int charId) { oneInt("addPartyCancel", 77, charId); }

void Service::player_vs_player(int8_t action, int8_t type, int playerId) {
  request("player_vs_player", -59, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(type);
    w.writeInt(playerId);
  });
}

void Service::acceptPleaseParty(const std::string& str) { oneText("acceptPleaseParty", 17, str); }

void Service::sendCardInfo(const std::string& NAP, const std::string& PIN) {
  requestVia("sendCardInfo", messageNotMap(16), [&](myWriter& w) {
    w.writeUTF(NAP);
    w.writeUTF(PIN);
  }, false);
}

void Service::changeName(const std::string& name, int id) {
  requestVia("changeName", messageNotMap(18), [&](myWriter& w) {
    w.writeInt(id);
    w.writeUTF(name);
  }, false);
}

void Service::requestIcon(int id) {
  oneInt("requestIcon", -67, id);
}

void Service::activeAccProtect(int pass) {
  requestVia("activeAccProtect", messageNotMap(37), [&](myWriter& w) { w.writeInt(pass); }, false);
}

void Service::openLockAccProtect(int pass2) {
  requestVia("openLockAccProtect", messageNotMap(39), [&](myWriter& w) { w.writeInt(pass2); },
             false);
}

void Service::clearAccProtect(int pass) {
  requestVia("clearAccProtect", messageNotMap(41), [&](myWriter& w) { w.writeInt(pass); }, false);
}

void Service::getBgTemplate(int16_t id) {
  routed("getBgTemplate", -32, [&](myWriter& w) { w.writeShort(id); });
}

void Service::finishUpdate() { empty("finishUpdate", -38); }
void Service::finishUpdate(int playerID) { oneInt("finishUpdate", -38, playerID); }
void Service::requestBagImage(int8_t ID) { oneByte("requestBagImage", -63, ID); }
void Service::PetInfo2() { oneByte("PetInfo2", 3, 0); }

void Service::pet2Status(int8_t status) {
  request("pet2Status", 3, [&](myWriter& w) {
    w.writeByte(1);
    w.writeByte(status);
  });
}

void Service::petStatus(int8_t status) { oneByte("petStatus", -108, status); }

void Service::sendTop(const std::string& topName, int8_t selected) {
  request("sendTop", -96, [&](myWriter& w) {
    w.writeUTF(topName);
    w.writeByte(selected);
  });
}

void Service::enemy(int8_t b, int charID) {
  request("enemy", -99, [&](myWriter& w) {
    w.writeByte(b);
    w.writeInt(charID);
  });
}

void Service::kigui(int8_t action, int itemId, int8_t moneyType, int money, int quaintly) {
  request("kigui", -100, [&](myWriter& w) {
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
        w.writeByte(money);
        break;
      default:
        break;
    }
  });
}

void Service::getFlag(int8_t action, int8_t flagType) {
  request("getFlag", -103, [&](myWriter& w) {
    w.writeByte(action);
    w.writeByte(flagType);
  });
}

void Service::setLockInventory(int pass) { oneInt("setLockInventory", -104, pass); }
void Service::funsion(int8_t type) { oneByte("funsion", 125, type); }

void Service::imageSource(const std::vector<std::string>& vID) {
  routed("imageSource", -111, [&](myWriter& w) {
    w.writeShort(static_cast<int16_t>(vID.size()));
    for (const std::string& name : vID) w.writeUTF(name);
  });
}

void Service::sendServerData(int8_t action, int id, const std::vector<int8_t>& data) {
  request("sendServerData", -110, [&](myWriter& w) {
    if (data.size() > 32767) throw std::length_error("server data too large");
    w.writeByte(action);
    w.writeInt(id);
    w.writeShort(static_cast<int16_t>(data.size()));
    w.write(data);
  });
}

void Service::changeOnKeyScr(const std::vector<int8_t>& skill) {
  request("changeOnKeyScr", -113, [&](myWriter& w) { w.write(skill); });
}

void Service::requestPean() { empty("requestPean", -114); }
void Service::sendThachDau(int id) { oneInt("sendThachDau", -118, id); }

void Service::messagePlayerMenu(int charId) {
  requestVia("messagePlayerMenu", messageSubCommand(63), [&](myWriter& w) { w.writeInt(charId); },
             false);
}

void Service::playerMenuAction(int charId, int16_t select) {
  requestVia("playerMenuAction", messageSubCommand(64), [&](myWriter& w) {
    w.writeInt(charId);
    w.writeShort(select);
  }, false);
}

void Service::SendCrackBall(int8_t type, int8_t soluong) {
  request("SendCrackBall", -127, [&](myWriter& w) {
    w.writeByte(type);
    w.writeByte(soluong);
  });
}

void Service::SendRada(int i, int id) {
  request("SendRada", 127, [&](myWriter& w) {
    w.writeByte(i);
    w.writeShort(id);
  });
}

void Service::sendDelAcc() { empty("sendDelAcc", 69); }

}  // namespace kvo

#pragma once
// Outgoing requests of one variant. Each method builds one message with a fixed command and
// payload and queues it on a session; a failure is logged under "Service." + the method
// name and the request is dropped. Download requests go through the second session while it
// is connected and not connecting.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wire/Message.h"
#include "world/MyVector.h"

namespace kvo {

class World;
class ISession;
class GameSession;
class Char;
class Mob;
class Item;
struct MoveReport;

class Service {
 public:
  // Default of passAo.
  static constexpr const char* PASS_AO_DEFAULT = "a";

  // What setClientType reports about the client; the shell gathers it.
  struct ClientType {
    int8_t typeClient = 4;
    int8_t zoomLevel = 1;
    int32_t w = 0, h = 0;
    bool isQwerty = true;
    bool isTouch = false;
    std::string platform = "PC";
    std::string version;
    std::vector<int8_t> info;  // the packaged "/info" file; empty when absent
  };
  // world: the own character some requests read (direction, death).
  explicit Service(World& world) : world_(world) {}

  // The application package text (mSystem.android_pack); empty: androidPack sends nothing.
  std::string androidPackName;
  // The one-character password requestRegister sends in place of a temporary account's.
  std::string passAo = PASS_AO_DEFAULT;

  // Where requests go: the main session, and the second session for downloads.
  void setSession(ISession* session);
  void setSecondSession(GameSession* session2) { session2_ = session2; }
  ISession* session() const { return session_; }

  // Container builders: the payload starts with the sub-command byte.
  static Message messageNotMap(int8_t sub);      // -28
  static Message messageNotLogin(int8_t sub);    // -29
  static Message messageSubCommand(int8_t sub);  // -30

  // --- the world and the automation ---
  // -7: the own position report (world/MotionStep.h decides when one is due).
  void charMove(const MoveReport& move);
  void sendPlayerAttack(const MyVector<std::shared_ptr<Mob>>& vMob,
                        const MyVector<std::shared_ptr<Char>>& vChar, int type);
  void useItem(int8_t type, int8_t where, int8_t index, int16_t templateId);
  void pickItem(int itemMapId);
  void requestChangeMap();
  void requestChangeZone(int zoneId, int indexUI);
  void requestMapSelect(int selected);
  void finishLoadMap();
  void getMapOffline();
  void transportNow();
  void openMenu(int npcId);
  void confirmMenu(int16_t npcID, int8_t select);
  void menu(int npcId, int menuId, int optionId);
  void menuId(int16_t menuId);
  void textBoxId(int16_t menuId, const std::string& str);
  void chat(const std::string& text);
  void chatPlayer(const std::string& text, int id);
  void chatGlobal(const std::string& text);
  void buyItem(int8_t type, int id, int quantity);
  void combine(int8_t action, const MyVector<std::shared_ptr<Item>>& id);
  void upPotential(bool forPet, int typePotential, int num);
  void upPotentialPet2(int typePotential, int num);
  void speacialSkill(int8_t index);
  void returnTownFromDead();
  void wakeUpFromDead();
  void petInfo();
  void openUIZone();
  void magicTree(int8_t type);
  void getMagicTree(int8_t action);
  void giaodich(int8_t action, int playerID, int8_t index, int num);
  void friend_(int8_t action, int playerId);
  void getImgByName(const std::string& nameImg);
  void requestModTemplate(int modTemplateId);

  // --- login and start-up ---
  void login(const std::string& username, const std::string& pass, const std::string& version,
             int8_t type);
  void login2(const std::string& user);
  void requestRegister(const std::string& username, const std::string& pass,
                       const std::string& usernameAo, const std::string& passAo,
                       const std::string& version);
  void setClientType(const ClientType& client);
  void setClientType2(const ClientType& client);
  void androidPack();
  void androidPack2();
  void createChar(const std::string& name, int gender, int hair);
  void clientOk();
  void updateData();
  void updateMap();
  void updateSkill();
  void updateItem();
  void requestMaptemplate(int maptemplateId);
  void getResource(int8_t action, const std::vector<std::string>& vResourceIndex = {});
  void sendCheckController();
  void sendCheckMap();

  // --- everything else ---
  void gotoPlayer(int id);
  void charInfo(const std::string& day, const std::string& month, const std::string& year,
                const std::string& address, const std::string& cmnd, const std::string& dayCmnd,
                const std::string& noiCapCmnd, const std::string& sdt, const std::string& name);
  void sendClientInput(const std::vector<std::string>& t);
  void mobCapcha(char16_t ch);
  void getArchivemnt(int index);
  void getPlayerMenu(int playerID);
  void clanImage(int8_t id);
  void skill_not_focus(int8_t status);
  void new_skill_not_focus(int8_t idTemplateSkill, int8_t dir, int16_t x, int16_t y);
  void clanDonate(int id);
  void clanMessage(int type, const std::string& text, int clanID);
  void joinClan(int id, int8_t action);
  void clanMember(int id);
  void searchClan(const std::string& text);
  void clanRemote(int id, int8_t role);
  void leaveClan();
  void clanInvite(int8_t action, int playerID, int clanID, int code);
  void getClan(int8_t action, int8_t id, const std::string& text);
  void updateCaption(int8_t gender);
  void getItem(int8_t type, int8_t id);
  void checkMMove(int second);
  void saleItem(int8_t action, int8_t type, int16_t id);
  void selectSkill(int skillTemplateId);
  void getEffData(int16_t id);
  void crystalCollectLock(const std::vector<std::shared_ptr<Item>>& items);
  void acceptInviteTrade(int playerMapId);
  void cancelInviteTrade();
  void addFriend(const std::string& name);
  void addPartyAccept(int charId);
  void addPartyCancel(int charId);
  void player_vs_player(int8_t action, int8_t type, int playerId);
  void acceptPleaseParty(const std::string& str);
  void sendCardInfo(const std::string& NAP, const std::string& PIN);
  void changeName(const std::string& name, int id);
  void requestIcon(int id);
  void activeAccProtect(int pass);
  void openLockAccProtect(int pass2);
  void clearAccProtect(int pass);
  void getBgTemplate(int16_t id);
  void finishUpdate();
  void finishUpdate(int playerID);
  void requestBagImage(int8_t ID);
  void PetInfo2();
  void pet2Status(int8_t status);
  void petStatus(int8_t status);
  void sendTop(const std::string& topName, int8_t selected);
  void enemy(int8_t b, int charID);
  void kigui(int8_t action, int itemId, int8_t moneyType, int money, int quaintly);
  void getFlag(int8_t action, int8_t flagType);
  void setLockInventory(int pass);
  void funsion(int8_t type);
  void imageSource(const std::vector<std::string>& vID);
  void sendServerData(int8_t action, int id, const std::vector<int8_t>& data);
  void changeOnKeyScr(const std::vector<int8_t>& skill);
  void requestPean();
  void sendThachDau(int id);
  void messagePlayerMenu(int charId);
  void playerMenuAction(int charId, int16_t select);
  void SendCrackBall(int8_t type, int8_t soluong);
  void SendRada(int i, int id);
  void sendDelAcc();

  // Game time of the last answer to each server check, and the time between checks.
  int64_t curCheckController = 0, curCheckMap = 0;
  int64_t logController = 0, logMap = 0;

 private:
  // Builds with fill and queues on the main session; errors logged as "Service." + name.
  template <class Fill>
  void request(const char* name, int8_t command, Fill&& fill);
  template <class Fill>
  void requestVia(const char* name, Message message, Fill&& fill, bool routed);
  template <class Fill>
  void routed(const char* name, int8_t command, Fill&& fill);
  void empty(const char* name, int8_t command);
  void oneByte(const char* name, int8_t command, int8_t value);
  void oneShort(const char* name, int8_t command, int16_t value);
  void oneInt(const char* name, int8_t command, int32_t value);
  void oneText(const char* name, int8_t command, const std::string& text);
  static void writeClientType(myWriter& w, const ClientType& c);
  // The second session while it may carry downloads, else the main one.
  ISession* downloadSession() const;

  World& world_;
  ISession* session_ = nullptr;
  ISession* mainSession_ = nullptr;
  GameSession* session2_ = nullptr;
};

}  // namespace kvo

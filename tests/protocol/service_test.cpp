// Every request: method and arguments in, exact command and payload out; and the routing
// of download requests through the second session.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "platform/base/mSystem.h"
#include "protocol/ISession.h"
#include "protocol/Service.h"
#include "world/MotionStep.h"
#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"
#include "protocol/support/LoopbackPeer.h"
#include "protocol/support/SessionTestKit.h"
#include "world/Char.h"
#include "world/MapState.h"
#include "world/Item.h"
#include "world/Mob.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {
namespace {

using Bytes = std::vector<int8_t>;

struct Sent {
  int8_t command;
  Bytes payload;
};

// Stands in for the network: Service hands over a finished message, and the session keeps it for
// the test instead of sending it.
class RecordingSession : public ISession {
 public:
  void sendMessage(Message message) override {
    // A message without data is stored with an empty payload, which is why requests that write
    // nothing are expected as {} in the table below.
    sent.push_back({message.command, message.getData().value_or(Bytes{})});
  }
  std::vector<Sent> sent;
};

// The part of the model Service and the position report read, and a recording session.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Service sends through the session it was given, so this has to come before any request.
    service_.setSession(&session_);
    me().cdir = 1;
  }

  Char& me() { return *world_.myCharz(); }
  Service& service() { return service_; }
  // Empties the list as it reads it, so each call returns only what was sent since the last one.
  std::vector<Sent> take() { return std::exchange(session_.sent, {}); }
  // The position report when the motion rules say one is due, as the game's actions send it.
  void charMove() {
    // takeMoveReport gives nothing when no report is due, and then Service is not called at all.
    // This is the only path by which these tests send a move.
    if (auto report = takeMoveReport(world_, map_, tileMap_, dispatchHeld_)) service().charMove(*report);
  }

  // The order of these members matters: map_ refers to world_ and tileMap_, and service_ to
  // world_, so those must be built first. The session is declared before service_ and so outlives
  // it.
  RecordingSession session_;
  World world_;
  TileMap tileMap_{std::filesystem::path()};
  MapState map_{world_, tileMap_};
  std::atomic<bool> dispatchHeld_{false};

 private:
  Service service_{world_};
};

// Takes ints so that the tables can list plain numbers; each is cut to one signed byte, so a byte
// above 127 has to be written as its negative value, such as -46 for 210.
Bytes b(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<int8_t>(v));
  return out;
}

// UTF-8 text as written by writeUTF.
Bytes t(const std::string& s) {
  Bytes out;
  out.reserve(2 + s.size());
  out.push_back(static_cast<int8_t>(s.size() >> 8));
  out.push_back(static_cast<int8_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// isMobMe marks a monster that belongs to a player. The attack request writes such a monster in a
// different form, with its id as four bytes.
std::shared_ptr<Mob> mob(int id, bool isMobMe = false) {
  auto m = std::make_shared<Mob>();
  m->mobId = id;
  m->isMobMe = isMobMe;
  return m;
}

std::shared_ptr<Char> player(int id) {
  auto c = std::make_shared<Char>();
  c->charID = id;
  return c;
}

std::shared_ptr<Item> item(int indexUI) {
  auto i = std::make_shared<Item>();
  i->indexUI = indexUI;
  return i;
}

// The command is an int so that the table needs no casts; it is narrowed to int8_t when it is
// compared.
struct Case {
  const char* name;
  std::function<void(Service&)> call;
  int command;
  Bytes payload;
};

// Integers go out with the high byte first, so 300 is 1, 44 as a short and 258 is 0, 0, 1, 2 as an
// int. The arguments are mostly above 255 or different from each other, so that a wrong width or a
// swapped order shows in the bytes.
TEST_F(ServiceTest, EveryRequestWritesItsCommandAndPayload) {
  // Some arguments decide which fields are written. useItem adds the last id only when the index
  // is -1, giaodich and kigui choose their fields by action, and requestRegister adds the extra
  // text and its default password only when that text is not empty. Some arguments are not sent at
  // all, such as the 9 of requestChangeZone. clanInvite writes its second argument last: 1, 2, 3,
  // 4 goes out as 1, 3, 4, 2. Counts differ in width too: sendClientInput writes one byte,
  // imageSource two.
  const Case cases[] = {
      {"useItem index -1", [](Service& s) { s.useItem(1, 2, -1, 300); }, -43, b({1, 2, -1, 1, 44})},
      {"useItem index 3", [](Service& s) { s.useItem(1, 2, 3, 300); }, -43, b({1, 2, 3})},
      {"pickItem", [](Service& s) { s.pickItem(513); }, -20, b({2, 1})},
      {"requestChangeMap", [](Service& s) { s.requestChangeMap(); }, -23, {}},
      {"requestChangeZone", [](Service& s) { s.requestChangeZone(5, 9); }, 21, b({5})},
      {"requestMapSelect", [](Service& s) { s.requestMapSelect(3); }, -91, b({3})},
      {"finishLoadMap", [](Service& s) { s.finishLoadMap(); }, -39, {}},
      {"getMapOffline", [](Service& s) { s.getMapOffline(); }, -33, {}},
      {"transportNow", [](Service& s) { s.transportNow(); }, -105, {}},
      {"openMenu", [](Service& s) { s.openMenu(260); }, 33, b({1, 4})},
      {"confirmMenu", [](Service& s) { s.confirmMenu(7, 2); }, 32, b({0, 7, 2})},
      {"menu", [](Service& s) { s.menu(1, 2, 3); }, 22, b({1, 2, 3})},
      {"menuId", [](Service& s) { s.menuId(258); }, 27, b({1, 2})},
      {"textBoxId", [](Service& s) { s.textBoxId(3, "ab"); }, 88, cat({b({0, 3}), t("ab")})},
      {"chat", [](Service& s) { s.chat("xin chào"); }, 44, t("xin chào")},
      {"chatPlayer", [](Service& s) { s.chatPlayer("hi", 258); }, -72, cat({b({0, 0, 1, 2}), t("hi")})},
      {"chatGlobal", [](Service& s) { s.chatGlobal("hi"); }, -71, t("hi")},
      {"buyItem", [](Service& s) { s.buyItem(1, 300, 2); }, 6, b({1, 1, 44, 0, 2})},
      {"combine action 0", [](Service& s) { s.combine(0, {}); }, -81, b({0})},
      {"combine action 1",
       [](Service& s) {
         // Action 1 writes the number of items and then the indexUI of each, so items 4 and 9 give
         // 1, 2, 4, 9. Action 0 writes only itself.
         MyVector<std::shared_ptr<Item>> items;
         items.addElement(item(4));
         items.addElement(item(9));
         s.combine(1, items);
       },
       -81, b({1, 2, 4, 9})},
      {"upPotential own", [](Service& s) { s.upPotential(false, 2, 10); }, -30, b({16, 2, 0, 10})},
      {"upPotential pet", [](Service& s) { s.upPotential(true, 2, 10); }, -30, b({18, 2, 0, 10})},
      {"upPotentialPet2", [](Service& s) { s.upPotentialPet2(1, 300); }, -30, b({19, 1, 1, 44})},
      {"speacialSkill", [](Service& s) { s.speacialSkill(4); }, 112, b({4})},
      {"returnTownFromDead", [](Service& s) { s.returnTownFromDead(); }, -15, {}},
      {"wakeUpFromDead", [](Service& s) { s.wakeUpFromDead(); }, -16, {}},
      {"petInfo", [](Service& s) { s.petInfo(); }, -107, {}},
      {"openUIZone", [](Service& s) { s.openUIZone(); }, 29, {}},
      {"magicTree", [](Service& s) { s.magicTree(2); }, -34, b({2})},
      {"getMagicTree", [](Service& s) { s.getMagicTree(1); }, -34, b({1})},
      {"giaodich 0", [](Service& s) { s.giaodich(0, 258, 5, 6); }, -86, b({0, 0, 0, 1, 2})},
      {"giaodich 2", [](Service& s) { s.giaodich(2, 258, 5, 6); }, -86, b({2, 5, 0, 0, 0, 6})},
      {"giaodich 4", [](Service& s) { s.giaodich(4, 258, 5, 6); }, -86, b({4, 5})},
      {"giaodich 3", [](Service& s) { s.giaodich(3, 258, 5, 6); }, -86, b({3})},
      {"friend", [](Service& s) { s.friend_(1, 258); }, -80, b({1, 0, 0, 1, 2})},
      {"getImgByName", [](Service& s) { s.getImgByName("x"); }, 66, t("x")},
      {"requestModTemplate", [](Service& s) { s.requestModTemplate(12); }, 11, b({12})},
      {"login", [](Service& s) { s.login("u", "p", "2.4.8", 1); }, -29,
       cat({b({0}), t("u"), t("p"), t("2.4.8"), b({1})})},
      {"login2", [](Service& s) { s.login2("u"); }, -101, cat({t("u"), b({1})})},
      {"requestRegister", [](Service& s) { s.requestRegister("u", "p", "", "x", "v"); }, -29,
       cat({b({1}), t("u"), t("p")})},
      {"requestRegister temporary", [](Service& s) { s.requestRegister("u", "p", "ao", "x", "v"); },
       -29, cat({b({1}), t("u"), t("p"), t("ao"), t(Service::PASS_AO_DEFAULT)})},
      {"createChar", [](Service& s) { s.createChar("Nam", 1, 2); }, -28, cat({b({2}), t("Nam"), b({1, 2})})},
      {"clientOk", [](Service& s) { s.clientOk(); }, -28, b({13})},
      {"updateData", [](Service& s) { s.updateData(); }, -87, {}},
      {"updateMap", [](Service& s) { s.updateMap(); }, -28, b({6})},
      {"updateSkill", [](Service& s) { s.updateSkill(); }, -28, b({7})},
      {"updateItem", [](Service& s) { s.updateItem(); }, -28, b({8})},
      {"requestMaptemplate", [](Service& s) { s.requestMaptemplate(21); }, -28, b({10, 21})},
      {"getResource 1", [](Service& s) { s.getResource(1); }, -74, b({1})},
      {"getResource 2", [](Service& s) { s.getResource(2, {"3", "300"}); }, -74,
       b({2, 0, 2, 0, 3, 1, 44})},
      {"sendCheckController", [](Service& s) { s.sendCheckController(); }, -120, {}},
      {"sendCheckMap", [](Service& s) { s.sendCheckMap(); }, -121, {}},
      {"gotoPlayer", [](Service& s) { s.gotoPlayer(-2); }, 18, b({-1, -1, -1, -2})},
      {"charInfo", [](Service& s) { s.charInfo("1", "2", "3", "4", "5", "6", "7", "8", "9"); }, 42,
       cat({t("1"), t("2"), t("3"), t("4"), t("5"), t("6"), t("7"), t("8"), t("9")})},
      {"sendClientInput", [](Service& s) { s.sendClientInput({"a", "bc"}); }, -125,
       cat({b({2}), t("a"), t("bc")})},
      {"mobCapcha", [](Service& s) { s.mobCapcha(u'7'); }, -85, b({0, '7'})},
      {"getArchivemnt", [](Service& s) { s.getArchivemnt(3); }, -76, b({3})},
      {"getPlayerMenu", [](Service& s) { s.getPlayerMenu(258); }, -79, b({0, 0, 1, 2})},
      {"clanImage", [](Service& s) { s.clanImage(5); }, -62, b({5})},
      {"skill_not_focus", [](Service& s) { s.skill_not_focus(1); }, -45, b({1})},
      {"clanDonate", [](Service& s) { s.clanDonate(1); }, -54, b({0, 0, 0, 1})},
      {"clanMessage", [](Service& s) { s.clanMessage(2, "a", 258); }, -51,
       cat({b({2, 0, 0, 1, 2}), t("a")})},
      {"joinClan", [](Service& s) { s.joinClan(258, 1); }, -49, b({0, 0, 1, 2, 1})},
      {"clanMember", [](Service& s) { s.clanMember(258); }, -50, b({0, 0, 1, 2})},
      {"searchClan", [](Service& s) { s.searchClan("k"); }, -47, t("k")},
      {"clanRemote", [](Service& s) { s.clanRemote(258, 3); }, -56, b({0, 0, 1, 2, 3})},
      {"leaveClan", [](Service& s) { s.leaveClan(); }, -55, {}},
      {"clanInvite", [](Service& s) { s.clanInvite(1, 2, 3, 4); }, -57,
       b({1, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2})},
      {"getClan", [](Service& s) { s.getClan(1, 2, "c"); }, -46, cat({b({1, 2}), t("c")})},
      {"updateCaption", [](Service& s) { s.updateCaption(1); }, -41, b({1})},
      {"getItem", [](Service& s) { s.getItem(3, 4); }, -40, b({3, 4})},
      {"checkMMove", [](Service& s) { s.checkMMove(60); }, -78, b({0, 0, 0, 60})},
      {"saleItem", [](Service& s) { s.saleItem(1, 2, 300); }, 7, b({1, 2, 1, 44})},
      {"selectSkill", [](Service& s) { s.selectSkill(300); }, 34, b({1, 44})},
      {"getEffData", [](Service& s) { s.getEffData(300); }, -66, b({1, 44})},
      {"crystalCollectLock", [](Service& s) { s.crystalCollectLock({item(1), item(7)}); }, 13, b({1, 7})},
      {"acceptInviteTrade", [](Service& s) { s.acceptInviteTrade(258); }, 37, b({0, 0, 1, 2})},
      {"cancelInviteTrade", [](Service& s) { s.cancelInviteTrade(); }, 50, {}},
      {"addFriend", [](Service& s) { s.addFriend("f"); }, 53, t("f")},
      {"addPartyAccept", [](Service& s) { s.addPartyAccept(258); }, 76, b({0, 0, 1, 2})},
      {"addPartyCancel", [](Service& s) { s.addPartyCancel(258); }, 77, b({0, 0, 1, 2})},
      {"player_vs_player", [](Service& s) { s.player_vs_player(1, 2, 258); }, -59, b({1, 2, 0, 0, 1, 2})},
      {"acceptPleaseParty", [](Service& s) { s.acceptPleaseParty("p"); }, 17, t("p")},
      {"sendCardInfo", [](Service& s) { s.sendCardInfo("1", "2"); }, -28, cat({b({16}), t("1"), t("2")})},
      {"changeName", [](Service& s) { s.changeName("n", 258); }, -28, cat({b({18, 0, 0, 1, 2}), t("n")})},
      {"requestIcon", [](Service& s) { s.requestIcon(258); }, -67, b({0, 0, 1, 2})},
      {"activeAccProtect", [](Service& s) { s.activeAccProtect(9); }, -28, b({37, 0, 0, 0, 9})},
      {"openLockAccProtect", [](Service& s) { s.openLockAccProtect(9); }, -28, b({39, 0, 0, 0, 9})},
      {"clearAccProtect", [](Service& s) { s.clearAccProtect(9); }, -28, b({41, 0, 0, 0, 9})},
      {"getBgTemplate", [](Service& s) { s.getBgTemplate(300); }, -32, b({1, 44})},
      {"finishUpdate", [](Service& s) { s.finishUpdate(); }, -38, {}},
      {"finishUpdate id", [](Service& s) { s.finishUpdate(258); }, -38, b({0, 0, 1, 2})},
      {"requestBagImage", [](Service& s) { s.requestBagImage(4); }, -63, b({4})},
      {"PetInfo2", [](Service& s) { s.PetInfo2(); }, 3, b({0})},
      {"pet2Status", [](Service& s) { s.pet2Status(2); }, 3, b({1, 2})},
      {"petStatus", [](Service& s) { s.petStatus(2); }, -108, b({2})},
      {"sendTop", [](Service& s) { s.sendTop("t", 1); }, -96, cat({t("t"), b({1})})},
      {"enemy", [](Service& s) { s.enemy(1, 258); }, -99, b({1, 0, 0, 1, 2})},
      {"kigui 0", [](Service& s) { s.kigui(0, 300, 1, 2, 3); }, -100,
       b({0, 1, 44, 1, 0, 0, 0, 2, 0, 0, 0, 3})},
      {"kigui 1", [](Service& s) { s.kigui(1, 300, 1, 2, 3); }, -100, b({1, 1, 44})},
      {"kigui 2", [](Service& s) { s.kigui(2, 300, 1, 2, 3); }, -100, b({2, 1, 44})},
      {"kigui 3", [](Service& s) { s.kigui(3, 300, 1, 2, 3); }, -100, b({3, 1, 44, 1, 0, 0, 0, 2})},
      {"kigui 4", [](Service& s) { s.kigui(4, 300, 1, 2, 3); }, -100, b({4, 1, 2})},
      {"getFlag", [](Service& s) { s.getFlag(1, 8); }, -103, b({1, 8})},
      {"setLockInventory", [](Service& s) { s.setLockInventory(1234); }, -104, b({0, 0, 4, -46})},
      {"funsion", [](Service& s) { s.funsion(2); }, 125, b({2})},
      {"imageSource", [](Service& s) { s.imageSource({"a", "b"}); }, -111, cat({b({0, 2}), t("a"), t("b")})},
      {"sendServerData", [](Service& s) { s.sendServerData(1, 258, {9, 8}); }, -110,
       b({1, 0, 0, 1, 2, 0, 2, 9, 8})},
      {"changeOnKeyScr", [](Service& s) { s.changeOnKeyScr({1, 2, 3}); }, -113, b({1, 2, 3})},
      {"requestPean", [](Service& s) { s.requestPean(); }, -114, {}},
      {"sendThachDau", [](Service& s) { s.sendThachDau(258); }, -118, b({0, 0, 1, 2})},
      {"messagePlayerMenu", [](Service& s) { s.messagePlayerMenu(258); }, -30, b({63, 0, 0, 1, 2})},
      {"playerMenuAction", [](Service& s) { s.playerMenuAction(258, 3); }, -30, b({64, 0, 0, 1, 2, 0, 3})},
      {"SendCrackBall", [](Service& s) { s.SendCrackBall(1, 7); }, -127, b({1, 7})},
      {"SendRada", [](Service& s) { s.SendRada(1, 300); }, 127, b({1, 1, 44})},
      {"sendDelAcc", [](Service& s) { s.sendDelAcc(); }, 69, {}},
  };
  // All the cases share one Service, so a request that left something behind in it would show up
  // in the cases after it.
  for (const Case& c : cases) {
    c.call(service());
    const auto sent = take();
    // An assertion that stops the test, because sent[0] below does not exist when nothing was
    // sent. It also catches a request that sends two messages.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].command, static_cast<int8_t>(c.command)) << c.name;
    EXPECT_EQ(sent[0].payload, c.payload) << c.name;
  }
}

TEST_F(ServiceTest, NewSkillNotFocusSendsTheOwnPosition) {
  // The payload is 20, then 7, the own position as two shorts (300 is 1, 44 and 2 is 0, 2), the 1,
  // and then 10 and 20 as shorts. The position comes from the character and is not an argument.
  me().cx = 300;
  me().cy = 2;
  service().new_skill_not_focus(7, 1, 10, 20);
  const auto sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, -45);
  EXPECT_EQ(sent[0].payload, b({20, 7, 1, 44, 0, 2, 1, 0, 10, 0, 20}));
}

TEST_F(ServiceTest, PlayerAttackForms) {
  // The last byte of each attack is the direction. It is set to -1 here because SetUp leaves 1,
  // and a direction that was not read from the character would go unnoticed.
  me().cdir = -1;
  MyVector<std::shared_ptr<Mob>> none;
  MyVector<std::shared_ptr<Char>> nobody;
  MyVector<std::shared_ptr<Mob>> oneMob;
  oneMob.addElement(mob(5));
  MyVector<std::shared_ptr<Mob>> twoMobs;
  twoMobs.addElement(mob(5));
  twoMobs.addElement(mob(6));
  MyVector<std::shared_ptr<Mob>> playersMob;
  // Id 300 does not fit into one byte. A player's monster is written as -1, then the id as four
  // bytes, so the expected payload is -1, 0, 0, 1, 44 and the direction.
  playersMob.addElement(mob(300, true));
  MyVector<std::shared_ptr<Char>> oneChar;
  oneChar.addElement(player(258));
  MyVector<std::shared_ptr<Char>> emptySlot;
  // A null entry still makes the list non-empty, so an attack is sent. The missing character's id
  // goes out as -1, four bytes of -1, with the direction after it.
  emptySlot.addElement(nullptr);

  // The lists are held by reference, so they have to live as long as the table; all of them are
  // locals of this test declared above it.
  struct AttackCase {
    const char* name;
    const MyVector<std::shared_ptr<Mob>>& mobs;
    const MyVector<std::shared_ptr<Char>>& chars;
    int type;
    std::vector<Sent> expected;
  };
  // The lists decide the form first: only monsters gives 54 and only characters -60, both without
  // a count. With both filled, the type chooses between -4 and 67, which write the number of
  // monsters, their ids, the character's id and the direction. Types 0 and 3, and two empty lists,
  // send nothing.
  const AttackCase cases[] = {
      {"type 0", oneMob, oneChar, 0, {}},
      {"both empty", none, nobody, 1, {}},
      {"one monster", oneMob, nobody, 1, {{54, b({5, -1})}}},
      {"player's monster", playersMob, nobody, 1, {{54, b({-1, 0, 0, 1, 44, -1})}}},
      {"only characters", none, emptySlot, 1, {{-60, b({-1, -1, -1, -1, -1})}}},
      {"both, type 1", oneMob, oneChar, 1, {{-4, b({1, 5, 0, 0, 1, 2, -1})}}},
      {"both, type 2", twoMobs, oneChar, 2, {{67, b({2, 5, 6, 0, 0, 1, 2, -1})}}},
      {"both, type 3", oneMob, oneChar, 3, {}},
  };
  for (const AttackCase& c : cases) {
    service().sendPlayerAttack(c.mobs, c.chars, c.type);
    const auto sent = take();
    // Stops the test when the counts differ, since the loop below reads the expected list by the
    // index of what was sent.
    ASSERT_EQ(sent.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].command, c.expected[i].command) << c.name;
      EXPECT_EQ(sent[i].payload, c.expected[i].payload) << c.name;
    }
  }
}

TEST_F(ServiceTest, CharMoveSendsOnlyChangesAndOnlyWhenFree) {
  me().cx = 100;
  me().cy = 50;
  // cxSend and cySend hold the position last reported. Here x differs from it and y does not, so
  // only x may be written.
  me().cxSend = 0;
  me().cySend = 50;
  charMove();  // only x changed: mode and x
  auto sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, -7);
  // One byte for the mode and two for x; a y would make it five.
  EXPECT_EQ(sent[0].payload.size(), 3u);
  // The mode byte is left out of this comparison, and the flight test below checks it.
  EXPECT_EQ(Bytes(sent[0].payload.begin() + 1, sent[0].payload.end()), b({0, 100}));

  me().cx = 110;
  me().cy = 60;
  charMove();  // both changed: mode, x, y
  // The first report has set cxSend and cySend to the current position, so this call finds no
  // change. The single message below proves it.
  charMove();  // no movement since: nothing
  sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Bytes(sent[0].payload.begin() + 1, sent[0].payload.end()), b({0, 110, 0, 60}));
  EXPECT_EQ(me().cxSend, 110);
  EXPECT_EQ(me().cySend, 60);

  // Each case switches on one condition that holds the report back and switches it off again, so
  // that the cases do not add up.
  struct Blocked {
    const char* name;
    std::function<void()> set, reset;
  };
  const Blocked blocked[] = {
      {"changing map", [&] { world_.ischangingMap = true; }, [&] { world_.ischangingMap = false; }},
      {"dispatch held", [&] { dispatchHeld_ = true; }, [&] { dispatchHeld_ = false; }},
      {"teleporting", [&] { me().isTeleport = true; }, [&] { me().isTeleport = false; }},
      {"y below 1", [&] { me().cy = 0; }, [&] { me().cy = 60; }},
  };
  for (const Blocked& c : blocked) {
    // Makes a move due in every pass; without it the silence could just mean that nothing had
    // changed. The blocked moves are never reported, so the distance grows from case to case.
    me().cx += 5;
    c.set();
    charMove();
    EXPECT_TRUE(take().empty()) << c.name;
    c.reset();
  }
}

TEST_F(ServiceTest, CharMoveInTheAirPaysTheFlightCostAndCountsTheMove) {
  // 20 by 20 tiles make the 400 zeros. Without ground under the character, each move counts as
  // flight.
  tileMap_.setGrid(20, 20, std::vector<uint8_t>(400, 0));  // no flags: all air
  struct FlightCase {
    const char* name;
    bool canFly, mounted, monkey;
    int64_t mp, expectedMp;
  };
  // With cMPGoc at 1000 a move costs a flier 10, so 500 becomes 490, and a monkey twice that, 480.
  // With only 5 left the result stops at 0 and the move is still sent. A mounted character and one
  // that cannot fly pay nothing, though their moves are reported as in the air too.
  const FlightCase cases[] = {
      {"flier", true, false, false, 500, 490},
      {"monkey", true, false, true, 500, 480},
      {"not below 0", true, false, false, 5, 0},
      {"mounted", true, true, false, 500, 500},
      {"cannot fly", false, false, false, 500, 500},
  };
  me().cx = 24;
  for (const FlightCase& c : cases) {
    // Set again for every case, because the cases share one character and the move before has
    // changed its cMP.
    me().cMPGoc = 1000;
    me().cMP = c.mp;
    me().canFly = c.canFly;
    me().isHaveMount = c.mounted;
    me().isMonkey = c.monkey;
    // A new x each time, so that a report is due in every case; y stays at 100 after the first.
    me().cx += 24;
    me().cy = 100;
    const int32_t movesBefore = map_.tickMove;
    charMove();
    const auto sent = take();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].payload[0], 1) << c.name << ": in the air";
    EXPECT_EQ(me().cMP, c.expectedMp) << c.name;
    // The move is counted once per report, whether or not it cost anything.
    EXPECT_EQ(map_.tickMove, movesBefore + 1) << c.name;
  }
}

TEST_F(ServiceTest, UseItemIsDroppedWhileDead) {
  // Being dead is the only thing that stops this request: the table above shows that useItem with
  // index 3 sends a message otherwise.
  me().statusMe = Char::A_DEAD;
  service().useItem(1, 2, 3, 4);
  EXPECT_TRUE(take().empty());
}

TEST_F(ServiceTest, SetClientTypeSendsPlatformVersionAndInfoFile) {
  // Every field has its own value where possible, and isQwerty and isTouch differ, so that two
  // swapped fields would change the bytes.
  Service::ClientType c;
  c.typeClient = 4;
  c.zoomLevel = 2;
  c.w = 512;
  c.h = 300;
  c.isQwerty = true;
  c.isTouch = false;
  c.platform = "Linux";
  c.version = "2.4.8";
  c.info = {'k', 'v'};
  // The package name is a member of Service and not part of the client type. It goes out in a
  // message of its own, and only when androidPack() is called.
  service().androidPackName = "vn.kovara";
  service().setClientType(c);
  service().androidPack();
  const auto sent = take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command, -29);
  // The bytes are 2, the type 4, the zoom 2, a 0, then the width 512 as 0, 0, 2, 0 and the height
  // 300 as 0, 0, 1, 44, then 1 for qwerty and 0 for touch. Platform and version follow as one text
  // joined by a bar, and last the info bytes behind a two-byte length.
  EXPECT_EQ(sent[0].payload, cat({b({2, 4, 2, 0, 0, 0, 2, 0, 0, 0, 1, 44, 1, 0}), t("Linux|2.4.8"),
                                  b({0, 2, 'k', 'v'})}));
  EXPECT_EQ(sent[1].command, 126);
  EXPECT_EQ(sent[1].payload, t("vn.kovara"));

  service().androidPackName.clear();
  service().androidPack();  // no package text: nothing
  EXPECT_TRUE(take().empty());
}

TEST_F(ServiceTest, FailuresAreLoggedUnderTheMethodNameAndDropped) {
  test::LogCapture log;
  mSystem::resetLogLoiNong();
  // The first text is a valid number and the second is not. The failure comes while the payload is
  // being built, so the whole request is dropped and no half-written message reaches the session.
  service().getResource(2, {"3", "not a number"});
  // From here on Service has no session. The next request fails when it is sent, and that must end
  // in a log line and not in a crash.
  service().setSession(nullptr);
  service().requestChangeZone(1, 0);
  // This covers getResource, which still had the recording session when it failed.
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(log.contains("[LOI NONG] Service.getResource | "));
  EXPECT_TRUE(log.contains("[LOI NONG] Service.requestChangeZone | "));
}

TEST_F(ServiceTest, DownloadsUseTheSecondSessionOnlyWhileItIsUp) {
  // Declared before the session that connects to it, so the peer is destroyed after that session.
  test::LoopbackPeer second;
  Session_ME2 session2;
  test::RecordingHandler handler;
  session2.setHandler(&handler);
  service().setSecondSession(&session2);

  // A second session that is set but not connected must not be used, or the download request would
  // be lost.
  service().updateMap();  // second session down: main
  ASSERT_EQ(take().size(), 1u);

  session2.connect("127.0.0.1", second.port());
  ASSERT_TRUE(second.waitKeyed());
  // The peer having sent its key does not mean that the client side is done: the session is up
  // only when it is connected and no longer connecting. Checking right away would depend on which
  // side is faster.
  ASSERT_TRUE(test::eventually([&] { return session2.isConnected() && !session2.connecting; }));
  service().updateMap();
  // Sent straight after the download, so that a switch to the second session that lasted longer
  // than one request would be seen.
  service().chat("a");  // the next request is back on the main session
  const auto onMain = take();
  ASSERT_EQ(onMain.size(), 1u);
  EXPECT_EQ(onMain[0].command, 44);
  // The download arrives over a real connection, so it is read at the peer and not from the
  // recording session. Only 44 was found there.
  auto got = second.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->command, -28);
  EXPECT_EQ(got->payload, b({6}));

  second.closeClient();
  // The session notices the closed connection some time later. Until then updateMap could still
  // choose the second session, so the test waits before it expects the request on the main one.
  ASSERT_TRUE(test::eventually([&] { return !session2.isConnected(); }));
  service().updateMap();
  const auto after = take();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].payload, b({6}));
}

}  // namespace
}  // namespace kvo

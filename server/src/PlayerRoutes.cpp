// One player asking about another: its information (-79), the player menu (-30/63) and its
// actions (-30/64): see the information, greet, offer a duel or end one. A duel offer is a
// menu of kind 27 to the other player, answered by its value (27 back). A trade invitation
// (-86/0) reaches the other player; the trade itself is not kept.
#include "Combat.h"
#include "World.h"
#include "wire/messages/Play.h"
#include "wire/myWriter.h"
#include "world/formats/FightRules.h"

namespace kvo::server {

namespace {

namespace sub = toClient::subCommand;

enum PlayerAction : int16_t { SHOW_INFO = 0, GREET = 1, OFFER_DUEL = 2, END_DUEL = 3 };
enum DuelAnswer : int16_t { DECLINE = 0, ACCEPT = 1 };

// Another player of the zone by its id; never the asker itself.
Player* otherIn(Player& p, int32_t charId) {
  Player* other = p.zone->player(charId);
  return other == &p ? nullptr : other;
}

bool duelling(const Player& a, const Player& b) {
  return a.character->play.pkType == formats::PK_THIDAU && b.character->play.pkType == formats::PK_THIDAU;
}

void sendInfo(Player& p, const Player& about) {
  const auto& c = *about.character;
  p.peer->send(toClient::PLAYER_INFO,
               messages::encode(messages::PlayerInfo{c.id, c.power, "Cấp " + std::to_string(combat::statsOf(c).level)}));
}

void onPlayerInfo(World&, Player& p, myReader& in) {
  if (const Player* other = otherIn(p, in.readInt())) sendInfo(p, *other);
}

void onPlayerMenu(World&, Player& p, myReader& in) {
  const Player* other = otherIn(p, in.readInt());
  if (!other) return;
  messages::PlayerMenu menu{other->character->id, {{"Xem thông tin", SHOW_INFO}, {"Chào", GREET}}};
  if (duelling(p, *other)) menu.entries.push_back({"Hủy thách đấu", END_DUEL});
  else menu.entries.push_back({"Thách đấu", OFFER_DUEL});
  p.peer->send(cmd::SUB_COMMAND, messages::encodeSub(sub::PLAYER_MENU, menu));
}

void offerDuel(World& w, Player& p, Player& other) {
  if (p.dead() || other.dead() || duelling(p, other)) return;
  other.fight.duelOfferFrom = p.character->id;
  messages::ValueMenu offer{p.character->name + " muốn thách đấu với bạn", {{"Đồng ý", ACCEPT}, {"Từ chối", DECLINE}}};
  other.peer->send(toClient::MENU_NO_CLOSE, messages::encode(offer));
  w.info(p, "Đã gửi lời thách đấu đến " + other.character->name);
}

void onPlayerMenuAction(World& w, Player& p, myReader& in) {
  messages::PlayerMenuAction action;
  action.read(in);
  Player* other = otherIn(p, action.charId);
  if (!other) return;
  switch (action.select) {
    case SHOW_INFO:
      sendInfo(p, *other);
      break;
    case GREET:
      p.zone->broadcast(p, toClient::CHAT, chat(p.character->id, "Chào " + other->character->name + "!"), true);
      break;
    case OFFER_DUEL:
      offerDuel(w, p, *other);
      break;
    case END_DUEL:
      if (!duelling(p, *other)) break;
      combat::setFightingMode(w, p, formats::PK_NORMAL);
      combat::setFightingMode(w, *other, formats::PK_NORMAL);
      break;
    default:
      break;
  }
}

// 27: the answer to a duel offer (the only value menu the server opens).
void onMenuId(World& w, Player& p, myReader& in) {
  const int16_t value = in.readShort();
  Player* from = p.fight.duelOfferFrom < 0 ? nullptr : otherIn(p, p.fight.duelOfferFrom);
  p.fight.duelOfferFrom = -1;
  if (!from) return;
  if (value != ACCEPT || p.dead() || from->dead()) {
    w.info(*from, p.character->name + " đã từ chối thách đấu");
    return;
  }
  combat::setFightingMode(w, *from, formats::PK_THIDAU);
  combat::setFightingMode(w, p, formats::PK_THIDAU);
}

// -86/0: a trade invitation goes to the other player of the zone, who learns who asks.
void onTrade(World& w, Player& p, myReader& in) {
  constexpr int8_t INVITE = 0;
  if (in.readByte() != INVITE) return;
  Player* other = otherIn(p, in.readInt());
  if (!other || p.dead() || other->dead()) return;
  myWriter out;
  out.writeByte(INVITE);
  out.writeInt(p.character->id);
  other->peer->send(toClient::TRADE, *out.getData());
  w.info(*other, p.character->name + " muốn giao dịch với bạn");
}

}  // namespace

void addPlayerRoutes(RouteTable& t) {
  t.add({toServer::PLAYER_INFO, Route::NO_SUB, Stage::InGame, &onPlayerInfo});
  t.add({cmd::SUB_COMMAND, toServer::subCommand::PLAYER_MENU, Stage::InGame, &onPlayerMenu});
  t.add({cmd::SUB_COMMAND, toServer::subCommand::PLAYER_MENU_ACTION, Stage::InGame, &onPlayerMenuAction});
  t.add({toServer::MENU_ID, Route::NO_SUB, Stage::InGame, &onMenuId});
  t.add({toServer::TRADE, Route::NO_SUB, Stage::InGame, &onTrade});
}

}  // namespace kvo::server

// The friend list of a character: asked for (the whole list, each friend with its power and
// whether it plays now), a player put on it by id or by the name it plays under, a friend
// taken off. The list is kept with the character.
#include <algorithm>

#include "NameRules.h"
#include "World.h"
#include "platform/base/Text.h"
#include "wire/messages/Play.h"
#include "wire/messages/ServerDefined.h"

namespace kvo::server {

namespace {

using messages::FriendRequest;
using messages::PlayerEntry;
using messages::PlayerListChange;

PlayerEntry entryOf(World& w, int32_t charId) {
  PlayerEntry e;
  e.charId = charId;
  if (const CharacterRecord* c = w.accounts().character(charId)) {
    e.name = c->name;
    e.power = c->power;
  }
  e.online = w.playing(charId) != nullptr;
  return e;
}

void sendChange(Player& p, PlayerListChange change) { p.peer->send(toClient::FRIENDS, messages::encode(change)); }

void sendList(World& w, Player& p) {
  PlayerListChange list;
  for (int32_t id : p.character->play.friends)
    if (w.accounts().character(id)) list.entries.push_back(entryOf(w, id));
  sendChange(p, list);
}

void addFriend(World& w, Player& p, int32_t charId) {
  auto& friends = p.character->play.friends;
  const CharacterRecord* other = w.accounts().character(charId);
  if (!other || charId == p.character->id) {
    w.info(p, "Không tìm thấy người chơi này");
    return;
  }
  if (std::find(friends.begin(), friends.end(), charId) != friends.end()) {
    w.info(p, other->name + " đã là bạn của bạn");
    return;
  }
  if (friends.size() >= CharacterPlay::MAX_FRIENDS) {
    w.info(p, "Danh sách bạn bè đã đầy");
    return;
  }
  friends.push_back(charId);
  w.changed(p);
  sendChange(p, {PlayerListChange::ADD, {entryOf(w, charId)}});
  w.info(p, "Đã thêm " + other->name + " vào danh sách bạn bè");
}

void removeFriend(World& w, Player& p, int32_t charId) {
  auto& friends = p.character->play.friends;
  const auto found = std::find(friends.begin(), friends.end(), charId);
  if (found == friends.end()) return;
  friends.erase(found);
  w.changed(p);
  PlayerEntry gone;
  gone.charId = charId;
  sendChange(p, {PlayerListChange::REMOVE, {gone}});
  if (const CharacterRecord* other = w.accounts().character(charId))
    w.info(p, "Đã xóa " + other->name + " khỏi danh sách bạn bè");
}

void onFriend(World& w, Player& p, myReader& in) {
  FriendRequest request;
  request.read(in);
  switch (request.action) {
    case FriendRequest::OPEN:
      sendList(w, p);
      break;
    case FriendRequest::ADD:
      addFriend(w, p, request.charId);
      break;
    case FriendRequest::REMOVE:
      removeFriend(w, p, request.charId);
      break;
    default:
      break;
  }
}

// 53: a player who is on a map now, by the name it plays under.
void onAddFriendByName(World& w, Player& p, myReader& in) {
  const std::string key = characterNameKey(trim(in.readUTF()));
  Player* found = nullptr;
  w.forEachPlaying([&](Player& other) {
    if (!found && characterNameKey(other.character->name) == key) found = &other;
  });
  if (!found) {
    w.info(p, "Không tìm thấy người chơi đang trực tuyến có tên này");
    return;
  }
  addFriend(w, p, found->character->id);
}

}  // namespace

void addFriendRoutes(RouteTable& t) {
  t.add({toServer::FRIEND, Route::NO_SUB, Stage::InGame, &onFriend});
  t.add({toServer::ADD_FRIEND, Route::NO_SUB, Stage::InGame, &onAddFriendByName});
}

}  // namespace kvo::server

// Chat on the map: a line goes to everyone in the speaker's zone, the speaker included.
#include "World.h"
#include "platform/base/Text.h"

namespace kvo::server {

namespace {

constexpr size_t MAX_CHAT_CHARACTERS = 200;

void onChat(World& w, Player& p, myReader& in) {
  const std::string message(trim(in.readUTF()));
  if (message.empty()) return;
  if (Utf8Chars::count(message) > MAX_CHAT_CHARACTERS) {
    w.info(p, "Tin nhắn quá dài");
    return;
  }
  p.zone->broadcast(p, toClient::CHAT, chat(p.character->id, message), true);
}

}  // namespace

void addChatRoutes(RouteTable& t) { t.add({toServer::CHAT, Route::NO_SUB, Stage::InGame, &onChat, RequestKind::Chat}); }

}  // namespace kvo::server

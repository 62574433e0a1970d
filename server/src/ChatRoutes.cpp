// Chat: a map line goes to everyone in the speaker's zone, the speaker included; a world line
// to every player on a map; a private line to the one player it names, as a line of its
// message log (92).
#include "World.h"
#include "platform/base/Text.h"
#include "wire/messages/Play.h"

namespace kvo::server {

namespace {

constexpr size_t MAX_CHAT_CHARACTERS = 200;

// The line as it may be said, or empty (nothing to say, or too long: the speaker is told).
std::string sayable(World& w, Player& p, std::string_view typed) {
  std::string message(trim(typed));
  if (Utf8Chars::count(message) > MAX_CHAT_CHARACTERS) {
    w.info(p, "Tin nhắn quá dài");
    return {};
  }
  return message;
}

ByteArray logLine(const CharacterRecord& from, const std::string& text, int8_t kind) {
  messages::MessageLogLine line;
  line.name = from.name;
  line.text = text;
  line.charId = from.id;
  line.head = line.headIcon = from.head;
  line.body = from.body;
  line.leg = from.leg;
  line.kind = kind;
  return messages::encode(line);
}

void onChat(World& w, Player& p, myReader& in) {
  const std::string message = sayable(w, p, in.readUTF());
  if (message.empty()) return;
  p.zone->broadcast(p, toClient::CHAT, chat(p.character->id, message), true);
}

void onWorldChat(World& w, Player& p, myReader& in) {
  const std::string message = sayable(w, p, in.readUTF());
  if (message.empty()) return;
  const ByteArray line = logLine(*p.character, message, messages::MessageLogLine::WORLD);
  w.forEachPlaying([&](Player& to) { to.peer->send(toClient::MESSAGE_LOG, line); });
}

void onPrivateChat(World& w, Player& p, myReader& in) {
  messages::PrivateChat request;
  request.read(in);
  if (request.charId == p.character->id) return;
  const std::string message = sayable(w, p, request.text);
  if (message.empty()) return;
  Player* to = w.playing(request.charId);
  if (!to) {
    w.info(p, "Người chơi này không trực tuyến");
    return;
  }
  to->peer->send(toClient::MESSAGE_LOG, logLine(*p.character, message, messages::MessageLogLine::PRIVATE));
}

}  // namespace

void addChatRoutes(RouteTable& t) {
  t.add({toServer::CHAT, Route::NO_SUB, Stage::InGame, &onChat, RequestKind::Chat});
  t.add({toServer::CHAT_GLOBAL, Route::NO_SUB, Stage::InGame, &onWorldChat, RequestKind::Chat});
  t.add({toServer::CHAT_PLAYER, Route::NO_SUB, Stage::InGame, &onPrivateChat, RequestKind::Chat});
}

}  // namespace kvo::server

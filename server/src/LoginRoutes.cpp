// Login and start-up: the client type and ping, guest accounts, registration, login (with its
// queue), the character list, character creation and the choice of a character.
#include <algorithm>

#include "NameRules.h"
#include "World.h"
#include "platform/base/Text.h"
#include "wire/messages/Login.h"

namespace kvo::server {

namespace {

namespace notLogin = toServer::notLogin;
namespace notMap = toServer::notMap;

std::string trimmed(std::string_view s) { return std::string(trim(s)); }

void sendCharacterList(World& w, Player& p) {
  std::vector<const CharacterRecord*> list;
  for (int32_t id : p.account->characters)
    if (const auto* c = w.accounts().character(id)) list.push_back(c);
  if (list.empty())
    p.peer->send(toClient::NO_CHARACTER, {});
  else
    p.peer->send(toClient::CHAR_LIST, characterList(list));
}

void onPing(World&, Player& p, myReader&) { p.peer->send(cmd::NOT_LOGIN, pong()); }

void onClientType(World& w, Player& p, myReader&) {
  // The client's screen and platform details are not needed; answer with the server list.
  const auto& config = w.config();
  const std::string list = "Kovara:" + config.publicHost + ":" + std::to_string(config.tcpPort) + ":0,0,0";
  p.peer->send(cmd::NOT_LOGIN, serverList(list));
}

// True when the login must wait first; the client is told how long.
bool waitInQueue(World& w, Player& p, const std::string& user) {
  const int seconds = w.loginQueue().secondsLeft(user, w.now());
  if (seconds <= 0) return false;
  w.log().info(p.peer->label() + ": login of " + user + " queued for " + std::to_string(seconds) + " s");
  p.peer->send(toClient::LOGIN_QUEUE, loginQueue(seconds));
  return true;
}

void acceptLogin(World& w, Player& p, Account& account) {
  if (Player* other = w.onlineWith(account)) w.kick(*other, "the account logged in again elsewhere");
  p.account = &account;
  p.stage = Stage::LoggedIn;
  w.log().info(p.peer->label() + ": logged in as " + account.name + (account.guest ? " (guest)" : ""));
  const auto& d = w.gameData();
  p.peer->send(cmd::NOT_MAP, dataVersions(d.vsData(), d.vsMap(), d.vsSkill(), d.vsItem(), account.guest));
}

void onLogin(World& w, Player& p, myReader& in) {
  messages::LoginRequest request;
  request.read(in);
  const std::string user = trimmed(request.user);
  if (user.empty() || user.size() > MAX_ACCOUNT_NAME_BYTES || request.pass.size() > MAX_PASSWORD_BYTES) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed("Bạn chưa nhập tài khoản hoặc mật khẩu"));
    return;
  }
  Account* account = w.accounts().find(user);
  const bool ok = account && (account->guest ? request.type == 1 : w.accounts().verify(*account, request.pass));
  if (!ok) {
    w.log().info(p.peer->label() + ": login of " + user + " refused");
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed(account && account->guest
                                                         ? "Tài khoản khách chỉ vào được bằng nút Chơi tiếp"
                                                         : "Tài khoản hoặc mật khẩu không đúng"));
    return;
  }
  if (waitInQueue(w, p, user)) return;
  acceptLogin(w, p, *account);
}

void onRegister(World& w, Player& p, myReader& in) {
  messages::RegisterRequest request;
  request.read(in);
  const std::string user = trimmed(request.user);
  if (const auto refusal = checkRegistration(user, request.pass)) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed(*refusal));
    return;
  }
  AccountStore& accounts = w.accounts();
  if (accounts.find(user)) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed("Tài khoản đã tồn tại"));
    return;
  }
  const std::string guestName = request.guestName.value_or(std::string());
  Account* guest = guestName.empty() ? nullptr : accounts.find(guestName);
  if (guest && guest->guest && !w.onlineWith(*guest))
    accounts.upgradeGuest(*guest, user, request.pass);
  else
    accounts.create(user, request.pass);
  w.saveSoon();
  w.log().info(p.peer->label() + ": registered account " + user + (guest && !guest->guest ? " from a guest account" : ""));
  p.peer->send(toClient::LOGIN_ANSWER, loginOk());
}

void onGuest(World& w, Player& p, myReader& in) {
  messages::GuestLogin request;
  request.read(in);
  const std::string name = trimmed(request.name);
  Account* account = name.empty() ? nullptr : w.accounts().find(name);
  if (!account || !account->guest) {
    account = &w.accounts().createGuest();
    w.saveSoon();
    w.log().info(p.peer->label() + ": created guest account " + account->name);
  }
  p.peer->send(toClient::GUEST_ACCOUNT, text(account->name));
}

void onClientOk(World& w, Player& p, myReader&) {
  if (p.stage == Stage::LoggedIn) sendCharacterList(w, p);
}

void onCreateCharacter(World& w, Player& p, myReader& in) {
  messages::CreateCharacter request;
  request.read(in);
  const std::string name = trimmed(request.name);
  const int gender = request.gender;
  if (p.stage != Stage::LoggedIn) {
    w.alert(p, "Bạn đang ở trong trò chơi");
    return;
  }
  AccountStore& accounts = w.accounts();
  std::optional<std::string> refusal = checkCharacterName(name);
  if (!refusal && (gender < 0 || gender > 2)) refusal = "Hành tinh không hợp lệ";
  if (!refusal && p.account->characters.size() >= AccountStore::MAX_CHARACTERS) refusal = "Bạn đã có đủ nhân vật";
  if (!refusal && accounts.characterNameTaken(name)) refusal = "Tên nhân vật đã tồn tại";
  if (refusal) {
    w.alert(p, *refusal);
    return;
  }
  const auto& content = w.content();
  const auto& look = content.look(gender);
  const auto& home = *w.worldData().map(w.worldData().homeMap(gender));
  CharacterRecord record;
  record.name = name;
  record.gender = static_cast<int8_t>(gender);
  record.head = content.isHead(request.hair) ? static_cast<int16_t>(request.hair) : look.head;
  record.body = look.body;
  record.leg = look.leg;
  record.mapId = home.id;
  record.x = static_cast<int16_t>(home.pxw() / 2);
  record.y = static_cast<int16_t>(home.groundY());
  const auto& created = accounts.addCharacter(*p.account, record);
  w.saveSoon();
  w.log().info(p.peer->label() + ": created character " + created.name + " (id " + std::to_string(created.id) + ")");
  sendCharacterList(w, p);
}

void onChooseCharacter(World& w, Player& p, myReader& in) {
  if (in.available() < 4) {
    // The end of the data update: the character list is what comes next.
    if (p.stage == Stage::LoggedIn) sendCharacterList(w, p);
    return;
  }
  const int32_t id = in.readInt();
  if (p.stage != Stage::LoggedIn) {
    p.peer->drop("chose a character twice");
    return;
  }
  const auto& mine = p.account->characters;
  CharacterRecord* c = std::find(mine.begin(), mine.end(), id) == mine.end() ? nullptr : w.accounts().character(id);
  if (!c) {
    w.alert(p, "Nhân vật không tồn tại");
    return;
  }
  w.enterWorld(p, *c);
}

}  // namespace

void addLoginRoutes(RouteTable& t) {
  t.add({cmd::NOT_LOGIN, notLogin::LOGIN, Stage::Fresh, &onLogin});
  t.add({cmd::NOT_LOGIN, notLogin::REGISTER, Stage::Fresh, &onRegister});
  t.add({cmd::NOT_LOGIN, notLogin::CLIENT_TYPE, Stage::Fresh, &onClientType});
  t.add({cmd::NOT_LOGIN, notLogin::PING, Stage::Fresh, &onPing});
  t.add({toServer::GUEST_LOGIN, Route::NO_SUB, Stage::Fresh, &onGuest});
  t.add({cmd::NOT_MAP, notMap::CREATE_CHAR, Stage::LoggedIn, &onCreateCharacter});
  t.add({cmd::NOT_MAP, notMap::CLIENT_OK, Stage::LoggedIn, &onClientOk});
  t.add({toServer::FINISH_UPDATE, Route::NO_SUB, Stage::LoggedIn, &onChooseCharacter});
}

}  // namespace kvo::server

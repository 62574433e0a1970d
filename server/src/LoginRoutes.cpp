// Login and start-up: the client type and ping, guest accounts, registration, login (with its
// queue), the character list, character creation and the choice of a character.
#include <algorithm>
#include <memory>

#include "NameRules.h"
#include "World.h"
#include "platform/base/Text.h"
#include "wire/messages/Login.h"

namespace kvo::server {

namespace {

namespace notLogin = toServer::notLogin;
namespace notMap = toServer::notMap;

// What the player is told when a change could not be saved: the client's own text.
constexpr const char* kSaveFailed = "Máy chủ đang bận, xin thử lại sau";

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
  // The client's screen and platform details are not needed; answer with the server list
  // and the resource version.
  const auto& config = w.config();
  const std::string list = "Kovara:" + config.publicHost + ":" + std::to_string(config.tcpPort) + ":0,0,0";
  p.peer->send(cmd::NOT_LOGIN, serverList(list));
  offerResources(w, p);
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

// An attempt on an account as it stood when the request came.
struct LoginAttempt {
  uint64_t serial = 0;
  std::string user, key;
  int64_t accountId = 0;  // 0: no such account
  bool guestLogin = false;
  bool matches = false;  // the password matched the stored hash
  int64_t answerAt = 0;  // when the throttle lets the check begin
};

void finishLogin(World& w, const LoginAttempt& a) {
  Player* p = w.player(a.serial);
  if (!p) return;
  p->waiting = false;
  Account* account = w.accounts().find(a.user);
  if (account && (account->id != a.accountId || account->pending)) account = nullptr;
  const bool ok = account && (account->guest ? a.guestLogin : a.matches);
  if (!ok) {
    w.throttle().failed(a.key, p->peer->host(), w.now());
    w.log().debug(p->peer->label() + ": login of " + a.user + " refused");
    p->peer->send(toClient::LOGIN_ANSWER, loginFailed(account && account->guest
                                                          ? "Tài khoản khách chỉ vào được bằng nút Chơi tiếp"
                                                          : "Tài khoản hoặc mật khẩu không đúng"));
    return;
  }
  w.throttle().succeeded(a.key);
  if (waitInQueue(w, *p, a.user)) return;
  acceptLogin(w, *p, *account);
}

// The password check runs on a worker once the throttle gives the attempt its turn, so a
// flood costs no more work than the throttle lets through; an unknown account or a guest is
// checked against the decoy so every answer takes as long.
void onLogin(World& w, Player& p, myReader& in) {
  messages::LoginRequest request;
  request.read(in);
  const std::string user = trimmed(request.user);
  if (user.empty() || user.size() > MAX_ACCOUNT_NAME_BYTES || request.pass.size() > MAX_PASSWORD_BYTES) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed("Bạn chưa nhập tài khoản hoặc mật khẩu"));
    return;
  }
  if (p.waiting) return;
  const Account* account = w.accounts().find(user);
  if (account && account->pending) account = nullptr;
  LoginAttempt a{p.serial, user, accountNameKey(user), account ? account->id : 0, request.type == 1};
  a.answerAt = w.throttle().bookAnswer(a.key, p.peer->host(), w.now());
  const PasswordHash hash = account && !account->guest ? account->password : w.decoyHash();
  p.waiting = true;
  w.runAt(a.answerAt, [&w, a, hash, pass = request.pass] {
    w.hashes().submit([&w, a, hash, pass]() mutable -> std::function<void()> {
      a.matches = hash.matches(pass);
      return [&w, a] { finishLogin(w, a); };
    });
  });
}

// The player who waited for an account save, once it is over: none when the player left, or
// when the save failed (the player is told so and may try again).
Player* waiterOfSave(World& w, uint64_t serial, bool durable) {
  Player* p = w.player(serial);
  if (!p) return nullptr;
  p->waiting = false;
  if (durable) return p;
  p->peer->send(toClient::LOGIN_ANSWER, loginFailed(kSaveFailed));
  return nullptr;
}

void answerRegistration(World& w, uint64_t serial, const std::string& user, bool fromGuest, bool durable) {
  Player* p = waiterOfSave(w, serial, durable);
  if (!p) return;
  w.log().info(p->peer->label() + ": registered account " + user + (fromGuest ? " from a guest account" : ""));
  p->peer->send(toClient::LOGIN_ANSWER, loginOk());
}

// A guest account that may become this registration: not one logged in on another connection.
Account* upgradableGuest(World& w, Player& p, const std::string& guestName, std::string& refusal) {
  Account* guest = guestName.empty() ? nullptr : w.accounts().find(guestName);
  if (!guest || !guest->guest || guest->pending) return nullptr;
  if (Player* other = w.onlineWith(*guest); other && other != &p) {
    refusal = "Tài khoản khách đang được chơi ở nơi khác, hãy thoát ra rồi đăng ký lại";
    return nullptr;
  }
  return guest;
}

void finishRegistration(World& w, uint64_t serial, const std::string& user, const std::string& guestName,
                        PasswordHash hash) {
  Player* p = w.player(serial);
  if (!p) return;
  AccountStore& accounts = w.accounts();
  std::string refusal;
  Account* guest = upgradableGuest(w, *p, guestName, refusal);
  if (accounts.find(user)) refusal = "Tài khoản đã tồn tại";
  if (!refusal.empty()) {
    p->waiting = false;
    p->peer->send(toClient::LOGIN_ANSWER, loginFailed(refusal));
    return;
  }
  auto done = [&w, serial, user, fromGuest = guest != nullptr](bool durable) {
    answerRegistration(w, serial, user, fromGuest, durable);
  };
  if (guest)
    accounts.upgradeGuest(*guest, user, std::move(hash), done);
  else
    accounts.create(user, std::move(hash), done);
}

void onRegister(World& w, Player& p, myReader& in) {
  messages::RegisterRequest request;
  request.read(in);
  const std::string user = trimmed(request.user);
  if (const auto refusal = checkRegistration(user, request.pass)) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed(*refusal));
    return;
  }
  if (p.waiting) return;
  std::string refusal;
  if (w.accounts().find(user)) refusal = "Tài khoản đã tồn tại";
  const std::string guestName = trimmed(request.guestName.value_or(std::string()));
  upgradableGuest(w, p, guestName, refusal);
  if (!refusal.empty()) {
    p.peer->send(toClient::LOGIN_ANSWER, loginFailed(refusal));
    return;
  }
  p.waiting = true;
  const int iterations = w.config().pbkdf2Iterations;
  w.hashes().submit([&w, serial = p.serial, user, guestName, pass = request.pass, iterations]() -> std::function<void()> {
    auto hash = PasswordHash::make(pass, iterations);
    return [&w, serial, user, guestName, hash] { finishRegistration(w, serial, user, guestName, hash); };
  });
}

void answerGuest(World& w, uint64_t serial, const std::string& name, bool durable) {
  Player* p = waiterOfSave(w, serial, durable);
  if (!p) return;
  p->peer->send(toClient::GUEST_ACCOUNT, text(name));
}

void createGuestFor(World& w, Player& p) {
  auto name = std::make_shared<std::string>();
  const Account& guest =
      w.accounts().createGuest([&w, serial = p.serial, name](bool durable) { answerGuest(w, serial, *name, durable); });
  *name = guest.name;
  w.log().info(p.peer->label() + ": created guest account " + guest.name);
}

// A new guest gets a fresh account once it is on disk. A request naming an existing guest
// gets that name back; naming one counts as a login attempt, throttled alike.
void onGuest(World& w, Player& p, myReader& in) {
  messages::GuestLogin request;
  request.read(in);
  const std::string name = trimmed(request.name);
  if (p.waiting) return;
  p.waiting = true;
  const uint64_t serial = p.serial;
  if (name.empty()) {
    createGuestFor(w, p);
    return;
  }
  const std::string key = accountNameKey(name);
  w.runAt(w.throttle().bookAnswer(key, p.peer->host(), w.now()), [&w, serial, name, key] {
    Player* q = w.player(serial);
    if (!q) return;
    const Account* account = w.accounts().find(name);
    if (account && account->guest && !account->pending) {
      answerGuest(w, serial, account->name, true);
      return;
    }
    w.throttle().failed(key, q->peer->host(), w.now());
    createGuestFor(w, *q);
  });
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
  if (p.waiting) return;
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
  auto done = [&w, serial = p.serial, name](bool durable) {
    Player* q = w.player(serial);
    if (!q) return;
    q->waiting = false;
    if (!durable) {
      w.alert(*q, kSaveFailed);
      return;
    }
    w.log().info(q->peer->label() + ": created character " + name);
    sendCharacterList(w, *q);
  };
  if (!accounts.addCharacter(*p.account, record, done)) {
    w.alert(p, kSaveFailed);
    return;
  }
  p.waiting = true;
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
  const bool playable = std::find(mine.begin(), mine.end(), id) != mine.end() && !w.accounts().characterPending(id);
  CharacterRecord* c = playable ? w.accounts().character(id) : nullptr;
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

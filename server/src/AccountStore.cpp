#include "AccountStore.h"

#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "AtomicFile.h"

namespace kvo::server {

using nlohmann::json;

std::string AccountStore::key(std::string_view name) {
  std::string k(name);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

void AccountStore::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file_.string());
  std::stringstream text;
  text << in.rdbuf();
  try {
    const json doc = json::parse(text.str());
    nextCharacterId_ = doc.at("nextCharacterId").get<int32_t>();
    for (const auto& c : doc.at("characters")) {
      CharacterRecord r;
      r.id = c.at("id").get<int32_t>();
      r.name = c.at("name").get<std::string>();
      r.gender = static_cast<int8_t>(std::clamp(c.at("gender").get<int>(), 0, 2));
      r.head = c.at("head").get<int16_t>();
      r.body = c.at("body").get<int16_t>();
      r.leg = c.at("leg").get<int16_t>();
      r.mapId = c.at("map").get<int>();
      r.x = c.at("x").get<int16_t>();
      r.y = c.at("y").get<int16_t>();
      r.power = c.value("power", int64_t{0});
      nextCharacterId_ = std::max(nextCharacterId_, r.id + 1);
      characters_[r.id] = std::move(r);
    }
    for (const auto& a : doc.at("accounts")) {
      auto account = std::make_unique<Account>();
      account->name = a.at("name").get<std::string>();
      account->guest = a.value("guest", false);
      if (a.contains("password")) {
        const auto& p = a["password"];
        account->password = PasswordHash{p.at("salt").get<std::string>(), p.at("hash").get<std::string>(),
                                         p.at("iterations").get<int>()};
      }
      for (const auto& id : a.at("characters")) {
        const auto cid = id.get<int32_t>();
        if (characters_.count(cid)) account->characters.push_back(cid);
      }
      accounts_[key(account->name)] = std::move(account);
    }
  } catch (const json::exception& e) {
    throw std::runtime_error("damaged account file " + file_.string() + ": " + e.what());
  }
}

void AccountStore::save() const {
  json accounts = json::array();
  for (const auto& [k, a] : accounts_) {
    json entry{{"name", a->name}, {"guest", a->guest}, {"characters", a->characters}};
    if (!a->password.empty())
      entry["password"] = {{"salt", a->password.saltHex}, {"hash", a->password.hashHex}, {"iterations", a->password.iterations}};
    accounts.push_back(std::move(entry));
  }
  json characters = json::array();
  for (const auto& [id, c] : characters_)
    characters.push_back({{"id", c.id}, {"name", c.name}, {"gender", c.gender}, {"head", c.head}, {"body", c.body},
                          {"leg", c.leg}, {"map", c.mapId}, {"x", c.x}, {"y", c.y}, {"power", c.power}});
  const json doc{{"format", 1}, {"nextCharacterId", nextCharacterId_}, {"accounts", accounts}, {"characters", characters}};
  std::filesystem::create_directories(file_.parent_path());
  writeFileAtomically(file_, doc.dump(1));
}

Account* AccountStore::find(std::string_view name) {
  const auto found = accounts_.find(key(name));
  return found == accounts_.end() ? nullptr : found->second.get();
}

Account& AccountStore::create(std::string_view name, std::string_view password) {
  auto& slot = accounts_[key(name)];
  if (slot) throw std::invalid_argument("account exists");
  slot = std::make_unique<Account>();
  slot->name = std::string(name);
  slot->password = PasswordHash::make(password, iterations_);
  return *slot;
}

Account& AccountStore::createGuest() {
  static constexpr char digits[] = "0123456789";
  for (;;) {
    unsigned char random[10];
    if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no random bytes for a guest name");
    std::string name = "khach";
    for (unsigned char r : random) name += digits[r % 10];
    auto& slot = accounts_[key(name)];
    if (slot) continue;
    slot = std::make_unique<Account>();
    slot->name = name;
    slot->guest = true;
    return *slot;
  }
}

void AccountStore::upgradeGuest(Account& guest, std::string_view name, std::string_view password) {
  if (find(name)) throw std::invalid_argument("account exists");
  auto node = accounts_.extract(key(guest.name));
  node.key() = key(name);
  node.mapped()->name = std::string(name);
  node.mapped()->guest = false;
  node.mapped()->password = PasswordHash::make(password, iterations_);
  accounts_.insert(std::move(node));
}

bool AccountStore::verify(const Account& account, std::string_view password) const {
  return !account.guest && account.password.matches(password);
}

CharacterRecord* AccountStore::character(int32_t id) {
  const auto found = characters_.find(id);
  return found == characters_.end() ? nullptr : &found->second;
}

bool AccountStore::characterNameTaken(std::string_view name) const {
  const auto k = key(name);
  return std::any_of(characters_.begin(), characters_.end(), [&k](const auto& c) { return key(c.second.name) == k; });
}

CharacterRecord& AccountStore::addCharacter(Account& account, CharacterRecord record) {
  record.id = nextCharacterId_++;
  account.characters.push_back(record.id);
  return characters_[record.id] = std::move(record);
}

}  // namespace kvo::server

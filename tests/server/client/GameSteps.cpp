/*
 * Takes a socket client from login to walking between maps, by pairing each request with a wait
 * for its answer. loginAsGuest comes first, createAndEnter continues on the same connection, and
 * goThrough needs a character that already stands on a map. A missing or unexpected answer ends
 * the step with an exception.
 */
#include "server/client/GameSteps.h"

#include <stdexcept>

#include "wire/messages/Login.h"

namespace kvo::test {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;

std::string loginAsGuest(TestClient& c) {
  c.sendMessage(toServer::GUEST_LOGIN, messages::GuestLogin{""});
  const std::string guest = readerOf(c.waitFor(toClient::GUEST_ACCOUNT)).readUTF();
  if (guest.empty()) throw std::runtime_error("empty guest name");
  c.login(guest, "", 1);
  const auto versions = decodeFrame<messages::DataVersions>(c.waitFor(cmd::NOT_MAP, toClient::notMap::DATA_VERSIONS));
  if (!versions.guest) throw std::runtime_error("a guest login must tell the client to forget its account");
  return guest;
}

std::vector<std::string> infoLines(const std::vector<Frame>& frames) {
  std::vector<std::string> lines;
  for (const auto& f : frames)
    if (f.command == toClient::INFO) lines.push_back(readerOf(f).readUTF());
  return lines;
}

// The waits follow the order in which the messages arrive. waitFor sets aside whatever it passes
// over, so waiting for a later message first would lose the earlier one and time out.
Entered createAndEnter(TestClient& c, const std::string& name, int gender) {
  c.sendSub(cmd::NOT_MAP, toServer::notMap::CLIENT_OK);  // the client's data is current
  c.waitFor(toClient::NO_CHARACTER);
  c.createCharacter(name, gender, 0);
  const auto list = decodeFrame<messages::CharacterList>(c.waitFor(toClient::CHAR_LIST));
  if (list.characters.size() != 1) throw std::runtime_error("expected one character");
  if (list.characters[0].name != name) throw std::runtime_error("character list holds another name");
  Entered e;
  e.charId = list.characters[0].playerID;
  c.send(toServer::FINISH_UPDATE, [&](myWriter& w) { w.writeInt(e.charId); });
  c.waitFor(toClient::TILE_SETS);
  c.waitFor(cmd::SUB_COMMAND, toClient::subCommand::OWN_CHARACTER);
  c.waitFor(toClient::OWN_STATS);
  e.map = parseMapEntry(c.waitFor(toClient::MAP_ENTRY));
  return e;
}

// Messages that waitFor returned, or that nobody has read yet, do not count.
bool sawCommand(TestClient& c, int8_t command) {
  for (const auto& f : c.skipped())
    if (f.command == command) return true;
  return false;
}

// Aims at the middle of the exit's width on its lower edge: minX 100 and maxX 140 give x = 120.
messages::MapEntry goThrough(TestClient& c, const messages::ExitEntry& exit) {
  c.move(static_cast<int16_t>((exit.minX + exit.maxX) / 2), exit.maxY);
  c.send(toServer::CHANGE_MAP);
  return parseMapEntry(c.waitFor(toClient::MAP_ENTRY));
}

}  // namespace kvo::test

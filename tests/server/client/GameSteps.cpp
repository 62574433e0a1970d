#include "server/client/GameSteps.h"

#include <stdexcept>

namespace kvo::test {

std::string loginAsGuest(TestClient& c) {
  c.send(-101, [](myWriter& w) {
    w.writeUTF("");
    w.writeByte(1);
  });
  auto r = readerOf(c.waitFor(-101));
  const std::string guest = r.readUTF();
  if (guest.empty()) throw std::runtime_error("empty guest name");
  c.login(guest, "", 1);
  const auto versions = c.waitFor(-28, 4);
  if (versions.payload.back() != 1) throw std::runtime_error("a guest login must tell the client to forget its account");
  return guest;
}

Entered createAndEnter(TestClient& c, const std::string& name, int gender) {
  c.send(-28, [](myWriter& w) { w.writeByte(13); });  // the client's data is current
  c.waitFor(2);                                        // no character yet
  c.createCharacter(name, gender, 0);
  auto r = readerOf(c.waitFor(0));
  if (r.readSByte() != 1) throw std::runtime_error("expected one character");
  Entered e;
  e.charId = r.readInt();
  if (r.readUTF() != name) throw std::runtime_error("character list holds another name");
  c.send(-38, [&](myWriter& w) { w.writeInt(e.charId); });
  c.waitFor(-82);
  c.waitFor(-30, 0);
  c.waitFor(-42);
  e.map = parseMapEntry(c.waitFor(-24));
  return e;
}

bool sawCommand(TestClient& c, int8_t command) {
  for (const auto& f : c.skipped())
    if (f.command == command) return true;
  return false;
}

MapEntrySeen goThrough(TestClient& c, const ExitSeen& exit) {
  c.move(static_cast<int16_t>((exit.minX + exit.maxX) / 2), exit.maxY);
  c.send(-23);
  return parseMapEntry(c.waitFor(-24));
}

}  // namespace kvo::test

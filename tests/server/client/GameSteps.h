#pragma once
// The usual steps of a test player, built on TestClient.
#include <string>
#include <vector>

#include "server/client/TestClient.h"

namespace kvo::test {

struct Entered {
  std::string guest;  // the guest account's name, when a guest entered
  int32_t charId = 0;
  messages::MapEntry map;
  std::vector<Frame> frames;  // LinkDriver: everything the entry brought, the map entry included
};

// -101: a new guest account, then its login. Returns the guest name.
std::string loginAsGuest(TestClient& c);
// From "data current" to standing on the first map with a new character.
Entered createAndEnter(TestClient& c, const std::string& name, int gender);
// The texts of the information lines (-25) among the frames, in order.
std::vector<std::string> infoLines(const std::vector<Frame>& frames);
// True when a message of this command is among the ones waitFor passed over.
bool sawCommand(TestClient& c, int8_t command);
// Walks into the exit and asks to go through; returns the map entered.
messages::MapEntry goThrough(TestClient& c, const messages::ExitEntry& exit);

}  // namespace kvo::test

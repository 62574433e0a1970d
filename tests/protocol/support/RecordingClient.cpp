/*
 * Searches the recorded lines and writes the line for a screen change.
 */
#include "protocol/support/RecordingClient.h"

namespace kvo::test {

std::vector<std::string> RecordingClient::named(const std::string& name) const {
  std::vector<std::string> out;
  // The match is tied to position 0, and the added space keeps a search for "hit" from finding a
  // longer call name that begins the same way.
  for (const auto& c : calls)
    if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
  return out;
}

bool RecordingClient::called(const std::string& line) const {
  for (const auto& c : calls)
    if (c == line) return true;
  return false;
}

void RecordingClient::showScreen(Screen screen) {
  // Indexed by the value of Screen, so the order must follow the enum.
  static constexpr const char* names[] = {"Login", "Register", "ChooseChar", "CreateChar",
                                          "ZoneList", "FriendList", "Shop", "TopUp", "LuckyRound",
                                          "Intrinsics", "SecondPet"};
  add(std::string("showScreen ") + names[static_cast<int>(screen)]);
}

}  // namespace kvo::test

#pragma once
// What happened in the game, as the features see it: each notice the server's messages carry
// (and the client's own login request) is one typed event, published to the variant's
// features in their order (game/FeatureRegistry.h). An event lives only while it is
// published: a feature that keeps a text copies it.
#include <cstdint>
#include <string_view>
#include <variant>

#include "platform/base/ByteArray.h"

namespace kvo::event {

// The own character is on a newly loaded map.
struct MapEntered {};
// A line of the information list (the text the player reads at the top of the map).
struct InfoLine {
  std::string_view text;
};
// The server's alert (-26).
struct ServerAlert {
  std::string_view text;
};
// The server's system notice: boss appearances and other announcements.
struct SystemNotice {
  std::string_view text;
};
// An NPC speaks (32).
struct NpcDialog {
  int16_t npcId = 0;
  std::string_view text;
};
// The long NPC message (-70): a feature answering it itself consumes it, and it is not shown.
struct NpcLongMessage {};
// The server's list of maps to travel to (-91) has been stored.
struct MapTransportList {};
// The result of an intrinsic reroll, as its text.
struct IntrinsicResult {
  std::string_view info;
};
// The lucky wheel's screen shows what the server's last -127 named (World::luckyRoundItems).
struct LuckyRoundShown {};
// A notice for the scrolling line (98).
struct ModNotice {
  std::string_view text;
};
// A character was hit.
struct Hit {
  int32_t charId = 0;
  int64_t damage = 0;
  bool critical = false;
};
// A voice control message (115), its payload whole.
struct VoiceMessage {
  ByteArray payload;
};
// The client's login request has just left.
struct LoginSent {};
// A key went down on the game screen: its client key code (letters as lower-case ASCII).
struct KeyTyped {
  int32_t code = 0;
};
// The player tapped the monster in focus to act on it (its template id).
struct FocusedMobTapped {
  int32_t templateId = 0;
};
// Another screen took the game screen's place.
struct GameScreenLeft {};

}  // namespace kvo::event

namespace kvo {

using GameEvent = std::variant<event::MapEntered, event::InfoLine, event::ServerAlert, event::SystemNotice,
                               event::NpcDialog, event::NpcLongMessage, event::MapTransportList,
                               event::IntrinsicResult, event::LuckyRoundShown, event::ModNotice, event::Hit,
                               event::VoiceMessage, event::LoginSent, event::KeyTyped, event::FocusedMobTapped,
                               event::GameScreenLeft>;

}  // namespace kvo

#pragma once
// Play on a map: moves, chat, the zone list and NPC menus, in both directions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

// -7 to the client: char id, x, y (shorts).
struct CharacterMove {
  int32_t charId = 0;
  int16_t x = 0, y = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const CharacterMove&) const = default;
};

// -7 to the server: mode (byte: 1 in the air, 0 on the ground), x (short), then y (short)
// only when it changed since the last report.
struct MoveRequest {
  int8_t mode = 0;
  int16_t x = 0;
  std::optional<int16_t> y;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MoveRequest&) const = default;
};

// 44 to the client: char id, text (shown above that character).
struct ChatLine {
  int32_t charId = 0;
  std::string text;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ChatLine&) const = default;
};

// 29 to the client, our own layout: count (byte); each: zone (byte), players, capacity
// (ubytes).
struct ZoneEntry {
  int8_t zone = 0;
  uint8_t players = 0, capacity = 0;
  bool operator==(const ZoneEntry&) const = default;
};
struct ZoneList {
  std::vector<ZoneEntry> zones;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ZoneList&) const = default;
};

// 32 to the client: NPC id (short), text, option count (byte), option texts.
struct NpcDialog {
  int16_t npcId = 0;
  std::string text;
  std::vector<std::string> options;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const NpcDialog&) const = default;
};

// 32 to the server: NPC id (short), the option chosen (byte).
struct MenuChoice {
  int16_t npcId = 0;
  int8_t select = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MenuChoice&) const = default;
};

// 33 to the client: captions (texts) to the end of the payload; choosing entry i sends MENU.
struct ServerMenu {
  static constexpr size_t MAX_CAPTIONS = 32;
  std::vector<std::string> captions;
  // Reads captions while a text's length can be there, at most MAX_CAPTIONS.
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ServerMenu&) const = default;
};

// 22 to the server: NPC template id, menu id, option (bytes): the answer to a 33 menu.
struct MenuRequest {
  int8_t npcId = 0, menuId = 0, option = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MenuRequest&) const = default;
};

// 27 to the client: a text; count (byte); each entry: caption (text), value (short).
// -30/63 to the client: the same entries after a char id (int) in place of the text.
// Choosing an entry of 27 sends its value (27 to the server, a short); of -30/63,
// PLAYER_MENU_ACTION with the char id and the value.
struct MenuEntry {
  std::string caption;
  int16_t value = 0;
  bool operator==(const MenuEntry&) const = default;
};
struct ValueMenu {
  std::string text;
  std::vector<MenuEntry> entries;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ValueMenu&) const = default;
};
struct PlayerMenu {
  int32_t charId = 0;
  std::vector<MenuEntry> entries;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const PlayerMenu&) const = default;
};

// -30/64 to the server: char id, the value of the chosen entry (short).
struct PlayerMenuAction {
  int32_t charId = 0;
  int16_t select = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const PlayerMenuAction&) const = default;
};

// -79 to the client: char id, power (long), level text.
struct PlayerInfo {
  int32_t charId = 0;
  int64_t power = 0;
  std::string level;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const PlayerInfo&) const = default;
};

}  // namespace kvo::messages

#pragma once
// Play on a map: moves, chat, the zone list, NPC menus and the main quest, in both directions.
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

// 92 to the client: a line of the message log (world or private chat, notices). name, text;
// unless the name is empty: char id (int), head, head icon, body, bag, leg (shorts), kind and
// green tick (bytes). Our server's kinds: WORLD (world chat) and PRIVATE (to the reader).
struct MessageLogLine {
  static constexpr int8_t WORLD = 0, PRIVATE = 1;
  std::string name, text;
  int32_t charId = 0;
  int16_t head = 0, headIcon = 0, body = 0, bag = 0, leg = 0;
  int8_t kind = WORLD;
  int8_t tick = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MessageLogLine&) const = default;
};

// -72 to the server: char id (int), text: a private line to that player.
struct PrivateChat {
  int32_t charId = 0;
  std::string text;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const PrivateChat&) const = default;
};

// -80 to the server: action (byte), char id (int). OPEN asks for the list (char id -1), ADD
// puts that player on it, REMOVE takes it off.
struct FriendRequest {
  static constexpr int8_t OPEN = 0, ADD = 1, REMOVE = 2;
  int8_t action = OPEN;
  int32_t charId = -1;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const FriendRequest&) const = default;
};

// 40 to the client: the main quest. task id (short), step (byte), name, details (texts),
// sub-task count (byte); each: text, NPC template (byte, -1 none), map id (short), hint
// (text); then a count (short) and that many shorts: what each sub-task counts to (0 for a
// talk). A step equal to the number of sub-tasks is a finished quest.
struct TaskStepInfo {
  std::string text;
  int8_t npcId = -1;
  int16_t mapId = 0;
  std::string info;
  bool operator==(const TaskStepInfo&) const = default;
};
struct TaskInfo {
  int16_t taskId = 0;
  int8_t step = 0;
  std::string name, details;
  std::vector<TaskStepInfo> steps;
  std::vector<int16_t> counts;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const TaskInfo&) const = default;
};

// 43 to the client: the current step's count, and where its hint stands on the map (x, y;
// 0, 0 when not on this map), all shorts. 41, the next step, is empty.
struct TaskProgress {
  int16_t count = 0, x = 0, y = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const TaskProgress&) const = default;
};

// -91 to the client: count (byte); each: map name, planet name (texts). The capsule's
// destinations; choosing entry i sends MAP_SELECT with i. A negative count, or one the
// payload cannot hold, is a StreamError: the whole list is refused.
struct MapTransportList {
  struct Entry {
    std::string mapName, planetName;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MapTransportList&) const = default;
};

}  // namespace kvo::messages

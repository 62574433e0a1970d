#pragma once
// Layouts of the commands whose payload the game leaves to the server: clan, friends,
// enemies, consignment, combination, achievements, ranking, magic tree and radar. They are
// documented in docs/payloads.md. Each record reads itself from a payload (throwing
// StreamError when short) and writes itself, so the local server sends exactly what the
// client decodes. Every "long" here is always 8 bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "wire/messages/Fields.h"

namespace kvo::messages {

struct ClanMember {
  int32_t charId = 0;
  std::string name;
  int8_t role = 0;
  int64_t power = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanMember&) const = default;
};

// -53: the own clan with its members and messages.
struct ClanInfo {
  int32_t id = -1;
  std::string name, slogan, leaderName;
  int8_t level = 0;
  int64_t power = 0;
  int8_t maxMember = 0;
  std::vector<ClanMember> members;
  std::vector<std::string> messages;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanInfo&) const = default;
};

// -52: a member joined (0), left (1) or got a new role (2).
struct ClanMemberChange {
  static constexpr int8_t JOIN = 0, LEAVE = 1, ROLE = 2;
  int8_t action = JOIN;
  ClanMember member;  // JOIN: all of it; LEAVE: charId; ROLE: charId and role
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanMemberChange&) const = default;
};

// -51 messages, -50 members: plain lists.
struct ClanMessages {
  std::vector<std::string> messages;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanMessages&) const = default;
};
struct ClanMembers {
  std::vector<ClanMember> members;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanMembers&) const = default;
};

// -47: clans found by a search.
struct ClanSummary {
  int32_t id = 0;
  std::string name;
  int8_t currMember = 0, maxMember = 0, level = 0;
  bool operator==(const ClanSummary&) const = default;
};
struct ClanSearch {
  std::vector<ClanSummary> clans;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanSearch&) const = default;
};

// -46: the clan icon list (action 0) or an action's result text (other actions).
struct ClanIcon {
  int16_t id = 0;
  std::string name;
  int32_t price = 0;
  bool operator==(const ClanIcon&) const = default;
};
struct ClanAction {
  int8_t action = 0;
  std::vector<ClanIcon> icons;
  std::string text;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanAction&) const = default;
};

// -57: an invitation into a clan.
struct ClanInvite {
  int32_t inviterId = 0;
  int32_t clanId = 0;
  std::string text;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanInvite&) const = default;
};

// -62: the clan image list; -63: the parts of one clan image.
struct ClanImageList {
  std::vector<ClanIcon> images;  // id and name (price unused, not sent)
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanImageList&) const = default;
};
struct ClanImageParts {
  int16_t imageId = 0;
  std::vector<int16_t> parts;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ClanImageParts&) const = default;
};

// -80 friends, -99 enemies: the list (0), one added or updated (1), one removed (2).
struct PlayerEntry {
  int32_t charId = 0;
  std::string name;
  int64_t power = 0;
  bool online = false;
  bool operator==(const PlayerEntry&) const = default;
};
struct PlayerListChange {
  static constexpr int8_t LIST = 0, ADD = 1, REMOVE = 2;
  int8_t action = LIST;
  std::vector<PlayerEntry> entries;  // LIST: all; ADD: one; REMOVE: one (charId only)
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const PlayerListChange&) const = default;
};

// -100: one page of the consignment shop.
struct ConsignItem {
  int32_t id = 0;
  int16_t templateId = 0;
  int32_t price = 0;
  int32_t quantity = 0;
  std::string seller;
  bool operator==(const ConsignItem&) const = default;
};
struct ConsignPage {
  int8_t tab = 0;
  int8_t page = 0, pageCount = 0;
  std::vector<ConsignItem> items;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const ConsignPage&) const = default;
};

// -81: the combination panel opens with its hint (0) or shows a result (1).
struct Combination {
  static constexpr int8_t OPEN = 0, RESULT = 1;
  int8_t action = OPEN;
  std::string text;        // OPEN
  bool success = false;    // RESULT
  int16_t templateId = -1; // RESULT: the item made, -1 none
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const Combination&) const = default;
};

// -76: the achievements.
struct Achievement {
  std::string name, description;
  bool done = false;
  int16_t reward = 0;
  bool operator==(const Achievement&) const = default;
};
struct Achievements {
  std::vector<Achievement> list;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const Achievements&) const = default;
};

// -96: a ranking list.
struct RankEntry {
  int32_t rank = 0;
  std::string name;
  int32_t charId = 0;
  std::string info;
  bool operator==(const RankEntry&) const = default;
};
struct Ranking {
  std::string title;
  std::vector<RankEntry> entries;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const Ranking&) const = default;
};

// -34: the magic tree's state (0) or its menu (1).
struct MagicTree {
  static constexpr int8_t STATE = 0, MENU = 1;
  int8_t action = STATE;
  int8_t level = 0;
  int16_t beans = 0, maxBeans = 0;
  int32_t seconds = 0;            // until the next bean
  std::vector<std::string> menu;  // MENU
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const MagicTree&) const = default;
};

// 127: the radar cards.
struct RadarCard {
  int16_t id = 0;
  int8_t level = 0;
  int16_t amount = 0;
  bool operator==(const RadarCard&) const = default;
};
struct Radar {
  std::vector<RadarCard> cards;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const Radar&) const = default;
};

}  // namespace kvo::messages

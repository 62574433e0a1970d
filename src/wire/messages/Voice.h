#pragma once
// Voice control messages (command 115, both directions): a sub-type byte, then that
// sub-type's fields. Each struct reads and writes the fields after the sub-type byte.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wire/Commands.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::messages {

namespace voice {
inline constexpr int8_t CMD = cmd::VOICE;
// client to server
inline constexpr int8_t T_REGISTER = 1;
inline constexpr int8_t T_JOIN = 2;
inline constexpr int8_t T_LEAVE = 3;
inline constexpr int8_t T_REPORT = 4;
inline constexpr int8_t T_TEST = 5;
inline constexpr int8_t T_MIC_STATE = 6;
// server to client
inline constexpr int8_t S_REGISTER_OK = 101;
inline constexpr int8_t S_JOIN_OK = 102;
inline constexpr int8_t S_JOIN_DENY = 103;
inline constexpr int8_t S_REPORT_ACK = 104;
inline constexpr int8_t S_VOICE_KICK = 105;
inline constexpr int8_t S_ROOM_MEMBERS = 106;
inline constexpr int8_t S_MEMBER_CHANGE = 107;
inline constexpr int8_t S_MEMBER_STATE = 108;
// microphone states
inline constexpr int8_t MIC_UNAVAILABLE = 0;
inline constexpr int8_t MIC_MUTED = 1;
inline constexpr int8_t MIC_ACTIVE = 2;
inline constexpr int8_t MIC_FAILED = 3;
// S_JOIN_DENY reasons
inline constexpr int8_t DENY_OVERLOADED = 1;
inline constexpr int8_t DENY_VOICE_OFF = 2;
inline constexpr int8_t DENY_MIC_OFF = 3;
inline constexpr int8_t DENY_ALREADY_IN_ROOM = 4;
// S_MEMBER_CHANGE operations
inline constexpr int8_t MEMBER_JOINED = 1;
inline constexpr int8_t MEMBER_LEFT = 2;
}  // namespace voice

// T_REGISTER: product user id (text).
struct VoiceRegister {
  std::string puid;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceRegister&) const = default;
};

// T_REPORT: target char id (int), reason (byte), note (text, "" for none).
struct VoiceReport {
  int32_t targetId = 0;
  int8_t reason = 0;
  std::string note;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceReport&) const = default;
};

// T_MIC_STATE: microphone state (byte).
struct VoiceMicState {
  int8_t state = voice::MIC_UNAVAILABLE;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceMicState&) const = default;
};

// S_REGISTER_OK: ok (byte; 0 = the product user id was refused).
struct VoiceRegisterOk {
  int8_t ok = 1;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceRegisterOk&) const = default;
};

// S_JOIN_OK: room id, client base URL, participant token (texts), hardMuted (byte, non-zero
// true). A grant without its last byte is cut short and dropped.
struct VoiceJoinOk {
  std::string roomId, baseUrl, token;
  bool hardMuted = false;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceJoinOk&) const = default;
};

// S_JOIN_DENY: reason (byte).
struct VoiceJoinDeny {
  int8_t reason = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceJoinDeny&) const = default;
};

struct VoiceMember {
  int32_t charId = 0;
  std::string puid;
  bool operator==(const VoiceMember&) const = default;
};

// S_ROOM_MEMBERS: count (signed byte), then count times char id (int), product user id
// (text). A count of 0 or below reads nothing more; at most 127 members per message.
struct VoiceRoomMembers {
  std::vector<VoiceMember> members;
  void write(myWriter& w) const;
  // Hands each member to apply as soon as it is read, so the members before a cut stay
  // applied; raises StreamError at the cut.
  static void readEach(myReader& r, const std::function<void(const VoiceMember&)>& apply);
};

// S_MEMBER_CHANGE: op (byte; 1 joined, anything else left), char id (int), product user id.
struct VoiceMemberChange {
  int8_t op = voice::MEMBER_JOINED;
  int32_t charId = 0;
  std::string puid;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceMemberChange&) const = default;
};

// S_MEMBER_STATE: char id (int), microphone state (byte).
struct VoiceMemberState {
  int32_t charId = 0;
  int8_t state = voice::MIC_UNAVAILABLE;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const VoiceMemberState&) const = default;
};

}  // namespace kvo::messages

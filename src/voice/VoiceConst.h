/*
 * Gathers the voice command number, message types and microphone states from the wire header, next
 * to the local range, volume and timing values. VoiceNet sends the T_ types and switches on the S_
 * types. They must stay compile-time constants, because they serve as case labels there.
 */
#pragma once
// Constants shared by the voice classes. The message numbers and states are the wire's.
#include <cstdint>

#include "wire/messages/Voice.h"

namespace kvo {

struct VoiceConst {
  static constexpr int8_t CMD = messages::voice::CMD;
  static constexpr int8_t T_REGISTER = messages::voice::T_REGISTER;
  static constexpr int8_t T_JOIN = messages::voice::T_JOIN;
  static constexpr int8_t T_LEAVE = messages::voice::T_LEAVE;
  static constexpr int8_t T_REPORT = messages::voice::T_REPORT;
  static constexpr int8_t T_TEST = messages::voice::T_TEST;
  static constexpr int8_t T_MIC_STATE = messages::voice::T_MIC_STATE;
  // The name covers refusals too: a message of this type whose ok field is 0 means the product
  // user id was rejected.
  static constexpr int8_t S_REGISTER_OK = messages::voice::S_REGISTER_OK;
  static constexpr int8_t S_JOIN_OK = messages::voice::S_JOIN_OK;
  static constexpr int8_t S_JOIN_DENY = messages::voice::S_JOIN_DENY;
  static constexpr int8_t S_REPORT_ACK = messages::voice::S_REPORT_ACK;
  static constexpr int8_t S_VOICE_KICK = messages::voice::S_VOICE_KICK;
  static constexpr int8_t S_ROOM_MEMBERS = messages::voice::S_ROOM_MEMBERS;
  static constexpr int8_t S_MEMBER_CHANGE = messages::voice::S_MEMBER_CHANGE;
  static constexpr int8_t S_MEMBER_STATE = messages::voice::S_MEMBER_STATE;
  // Also the state of a member for whom no state has been reported yet.
  static constexpr int8_t MIC_UNAVAILABLE = messages::voice::MIC_UNAVAILABLE;
  static constexpr int8_t MIC_MUTED = messages::voice::MIC_MUTED;
  static constexpr int8_t MIC_ACTIVE = messages::voice::MIC_ACTIVE;
  static constexpr int8_t MIC_FAILED = messages::voice::MIC_FAILED;
  static constexpr int HEAR_RADIUS = 900;
  // Speaker volume set on joining a room while the speaker toggle is on; MASTER_OFF_VOLUME is used
  // when it is off.
  static constexpr float MASTER_ON_VOLUME = 50.0f;
  static constexpr float MASTER_OFF_VOLUME = 0.0f;
  static constexpr float PARTICIPANT_NOMINAL_VOLUME = 50.0f;
  static constexpr float GAIN_UPDATE_INTERVAL = 0.1f;
};

}  // namespace kvo

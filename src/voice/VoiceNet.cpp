/*
 * Writes the client's voice requests and carries out the server's voice messages. Requests share
 * send(), which puts the type byte ahead of the fields. Incoming messages go through
 * onServerVoice() to act(), which reads the fields in wire order and hands the result to the room,
 * the hooks or a dialog. attach() supplies sign-in and room; until then, messages meant for the
 * room are read and have no effect.
 */
#include "voice/VoiceNet.h"

#include "voice/EosAuth.h"
#include "voice/IVoiceGame.h"
#include "voice/IVoiceRoomHooks.h"
#include "voice/VoiceConst.h"
#include "voice/VoiceRoom.h"
#include "wire/messages/Voice.h"

namespace kvo {

void VoiceNet::send(int8_t type, const std::function<void(myWriter&)>& fields) {
  Message msg(VoiceConst::CMD);
  msg.writer().writeByte(type);
  if (fields) fields(msg.writer());
  game_.sendMessage(std::move(msg));
}

void VoiceNet::sendRegister() {
  // Without a finished sign-in there is no product user id to register, so nothing is sent.
  if (!auth_ || !auth_->Ready()) return;
  send(VoiceConst::T_REGISTER, [&](myWriter& w) { messages::VoiceRegister{auth_->Puid()}.write(w); });
}

void VoiceNet::sendJoin() { send(VoiceConst::T_JOIN); }
void VoiceNet::sendLeave() { send(VoiceConst::T_LEAVE); }
void VoiceNet::sendJoinTest() { send(VoiceConst::T_TEST); }

void VoiceNet::sendMicState(int8_t state) {
  // The server hears of the microphone only from inside a room, so a toggle outside one sends
  // nothing; VoiceRoom::joined() reports the current state on entry.
  if (!room_ || !room_->inRoom() || !game_.isConnected()) return;
  send(VoiceConst::T_MIC_STATE, [&](myWriter& w) { messages::VoiceMicState{state}.write(w); });
}

// A null note goes out as an empty string, so the field is present either way.
void VoiceNet::sendReport(int32_t targetId, int8_t reason, const std::string* note) {
  send(VoiceConst::T_REPORT,
       [&](myWriter& w) { messages::VoiceReport{targetId, reason, note ? *note : std::string()}.write(w); });
}

void VoiceNet::onLoginSent() {
  if (auth_) auth_->OnLoginSent();
}

void VoiceNet::onServerVoice(Message& msg) {
  try {
    myReader& r = msg.reader();
    const int8_t type = r.readByte();
    // Logged before decoding, so that a message dropped halfway still leaves its type in the log.
    game_.log("[VOICE] nhan cmd115 type=" + std::to_string(type));
    act(type, r);
  } catch (const std::exception&) {
    // A message cut short (or one that could not be acted on) is dropped; what it applied
    // before stays applied.
  }
}

void VoiceNet::act(int8_t type, myReader& r) {
  switch (type) {
    case VoiceConst::S_REGISTER_OK: {
      messages::VoiceRegisterOk ok;
      ok.read(r);
      if (ok.ok == 0) game_.startOKDlg("Voice: PUID không hợp lệ");
      break;
    }
    case VoiceConst::S_JOIN_OK: {
      messages::VoiceJoinOk grant;
      grant.read(r);
      if (room_) room_->onJoinOk(grant.roomId, grant.baseUrl, grant.token, grant.hardMuted);
      break;
    }
    case VoiceConst::S_JOIN_DENY: {
      messages::VoiceJoinDeny deny;
      deny.read(r);
      // A refusal goes to the hooks and not to the room, because the room starts joining only when
      // a grant arrives.
      hooks_.onDeny(deny.reason);
      break;
    }
    case VoiceConst::S_REPORT_ACK:
      game_.startOKDlg("Đã gửi tố cáo tới hệ thống");
      break;
    case VoiceConst::S_VOICE_KICK:
      if (room_) room_->onKicked();
      break;
    case VoiceConst::S_ROOM_MEMBERS:
      // Entries are merged into the member table: an id already there gets the new product user
      // id, and ids absent from this message stay.
      messages::VoiceRoomMembers::readEach(r, [this](const messages::VoiceMember& m) {
        if (room_) room_->setMember(m.charId, m.puid);
      });
      break;
    case VoiceConst::S_MEMBER_CHANGE: {
      messages::VoiceMemberChange change;
      change.read(r);
      if (!room_) break;
      // Op 1 adds or updates the member; any other value removes it.
      if (static_cast<uint8_t>(change.op) == 1) {
        room_->setMember(change.charId, change.puid);
      } else {
        room_->removeMember(change.charId, change.puid);
      }
      break;
    }
    case VoiceConst::S_MEMBER_STATE: {
      messages::VoiceMemberState state;
      state.read(r);
      if (room_) room_->setMemberMicState(state.charId, state.state);
      break;
    }
    default:
      break;  // logged above, otherwise ignored
  }
}

}  // namespace kvo

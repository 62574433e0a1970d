/*
 * Encodes and decodes the fields of the voice messages, which start after the sub-type byte. Most
 * records read and write themselves field by field, in one fixed order. The room member list
 * differs: its reader hands out members one at a time and stores none. State, reason and operation
 * bytes are passed on without a range check.
 */
#include "wire/messages/Voice.h"

namespace kvo::messages {

void VoiceRegister::read(myReader& r) { puid = r.readUTF(); }
void VoiceRegister::write(myWriter& w) const { w.writeUTF(puid); }

void VoiceReport::read(myReader& r) {
  targetId = r.readInt();
  reason = r.readByte();
  note = r.readUTF();
}
void VoiceReport::write(myWriter& w) const {
  w.writeInt(targetId);
  w.writeByte(reason);
  w.writeUTF(note);
}

void VoiceMicState::read(myReader& r) { state = r.readByte(); }
void VoiceMicState::write(myWriter& w) const { w.writeByte(state); }

void VoiceRegisterOk::read(myReader& r) { ok = r.readByte(); }
void VoiceRegisterOk::write(myWriter& w) const { w.writeByte(ok); }

void VoiceJoinOk::read(myReader& r) {
  roomId = r.readUTF();
  baseUrl = r.readUTF();
  token = r.readUTF();
  // Any non-zero byte counts as muted, but the write sends only 0 or 1: a received 5 goes out
  // again as 1.
  hardMuted = r.readByte() != 0;
}
void VoiceJoinOk::write(myWriter& w) const {
  w.writeUTF(roomId);
  w.writeUTF(baseUrl);
  w.writeUTF(token);
  w.writeByte(hardMuted ? 1 : 0);
}

void VoiceJoinDeny::read(myReader& r) { reason = r.readByte(); }
void VoiceJoinDeny::write(myWriter& w) const { w.writeByte(reason); }

void VoiceRoomMembers::write(myWriter& w) const {
  // The count travels as a signed byte, so members after the 127th are left out.
  const size_t count = members.size() < 127 ? members.size() : 127;
  w.writeByte(static_cast<int8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    w.writeInt(members[i].charId);
    w.writeUTF(members[i].puid);
  }
}

void VoiceRoomMembers::readEach(myReader& r, const std::function<void(const VoiceMember&)>& apply) {
  const int count = r.readByte();
  for (int i = 0; i < count; ++i) {
    VoiceMember member;
    member.charId = r.readInt();
    member.puid = r.readUTF();
    // The reference is to a local that ends with this loop step, so apply must copy what it wants
    // to keep. An exception from apply also stops the reading.
    apply(member);
  }
}

void VoiceMemberChange::read(myReader& r) {
  op = r.readByte();
  charId = r.readInt();
  // Read for every op, so a leave message must carry this text too, even if empty.
  puid = r.readUTF();
}
void VoiceMemberChange::write(myWriter& w) const {
  w.writeByte(op);
  w.writeInt(charId);
  w.writeUTF(puid);
}

void VoiceMemberState::read(myReader& r) {
  charId = r.readInt();
  state = r.readByte();
}
void VoiceMemberState::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeByte(state);
}

}  // namespace kvo::messages

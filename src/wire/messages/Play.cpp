/*
 * Encodes and decodes the small messages of play on a map, each as a read and write pair that must
 * name the same fields in the same order. The messages are independent of one another, except that
 * ValueMenu and PlayerMenu share the entry helpers. Lists normally start with a count. Where there
 * is none, as in ServerMenu and the optional y of MoveRequest, the reader decides from the bytes
 * still available, so those parts must end their payload.
 */
#include "wire/messages/Play.h"

namespace kvo::messages {

void CharacterMove::read(myReader& r) {
  charId = r.readInt();
  x = r.readShort();
  y = r.readShort();
}

void CharacterMove::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeShort(x);
  w.writeShort(y);
}

void MoveRequest::read(myReader& r) {
  mode = r.readByte();
  x = r.readShort();
  y.reset();
  // The payload's length tells whether y was sent: 3 bytes without it, 5 with it. The reset above
  // keeps an absent y from showing the value of an earlier read.
  if (r.available() >= 2) y = r.readShort();
}

void MoveRequest::write(myWriter& w) const {
  w.writeByte(mode);
  w.writeShort(x);
  if (y) w.writeShort(*y);
}

void ChatLine::read(myReader& r) {
  charId = r.readInt();
  text = r.readUTF();
}

void ChatLine::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeUTF(text);
}

void ZoneList::read(myReader& r) {
  zones.clear();
  // The count is a signed byte, so at most 127 zones can be read, and zero or a negative count
  // gives an empty list.
  for (int n = r.readByte(); n > 0; --n) {
    ZoneEntry z;
    z.zone = r.readByte();
    // Unsigned, so player numbers and capacities up to 255 come through without turning negative.
    z.players = static_cast<uint8_t>(r.readUnsignedByte());
    z.capacity = static_cast<uint8_t>(r.readUnsignedByte());
    zones.push_back(z);
  }
}

void ZoneList::write(myWriter& w) const {
  writeByteCount(w, zones.size(), "zones");
  for (const auto& z : zones) {
    w.writeByte(z.zone);
    w.writeByte(z.players);
    w.writeByte(z.capacity);
  }
}

void NpcDialog::read(myReader& r) {
  npcId = r.readShort();
  text = r.readUTF();
  options.clear();
  // The old options are cleared first, and a count of zero or less leaves a dialog with text only.
  for (int n = r.readByte(); n > 0; --n) options.push_back(r.readUTF());
}

void NpcDialog::write(myWriter& w) const {
  w.writeShort(npcId);
  w.writeUTF(text);
  writeByteCount(w, options.size(), "menu options");
  for (const auto& o : options) w.writeUTF(o);
}

void MenuChoice::read(myReader& r) {
  npcId = r.readShort();
  select = r.readByte();
}

void MenuChoice::write(myWriter& w) const {
  w.writeShort(npcId);
  w.writeByte(select);
}

namespace {

// readUTF starts with a two-byte length, so this is also the size of an empty text and the least
// any text can take.
constexpr int TEXT_LENGTH_BYTES = 2;

// Builds a fresh vector, so the assignment in ValueMenu::read and PlayerMenu::read replaces the
// old entries without a clear there.
std::vector<MenuEntry> readEntries(myReader& r) {
  std::vector<MenuEntry> entries;
  for (int n = r.readByte(); n > 0; --n) {
    MenuEntry e;
    e.caption = r.readUTF();
    e.value = r.readShort();
    // Moving spares a copy of the caption; e is constructed anew on the next pass, so its
    // moved-from state is never used.
    entries.push_back(std::move(e));
  }
  return entries;
}

void writeEntries(myWriter& w, const std::vector<MenuEntry>& entries) {
  writeByteCount(w, entries.size(), "menu entries");
  for (const auto& e : entries) {
    w.writeUTF(e.caption);
    w.writeShort(e.value);
  }
}

}  // namespace

// With no count to go by, the loop ends at 32 captions or when fewer than two bytes remain. An
// empty caption still takes its two length bytes and is kept as an entry, so the positions of
// later captions do not shift.
void ServerMenu::read(myReader& r) {
  captions.clear();
  while (captions.size() < MAX_CAPTIONS && r.available() >= TEXT_LENGTH_BYTES) captions.push_back(r.readUTF());
}

void ServerMenu::write(myWriter& w) const {
  // The reader stops at MAX_CAPTIONS and would silently drop the rest, so a longer menu is refused
  // before anything is written.
  if (captions.size() > MAX_CAPTIONS) throw StreamError("too many menu captions");
  for (const auto& c : captions) w.writeUTF(c);
}

void MenuRequest::read(myReader& r) {
  npcId = r.readByte();
  menuId = r.readByte();
  option = r.readByte();
}

void MenuRequest::write(myWriter& w) const {
  w.writeByte(npcId);
  w.writeByte(menuId);
  w.writeByte(option);
}

void ValueMenu::read(myReader& r) {
  text = r.readUTF();
  entries = readEntries(r);
}

void ValueMenu::write(myWriter& w) const {
  w.writeUTF(text);
  writeEntries(w, entries);
}

void PlayerMenu::read(myReader& r) {
  charId = r.readInt();
  entries = readEntries(r);
}

void PlayerMenu::write(myWriter& w) const {
  w.writeInt(charId);
  writeEntries(w, entries);
}

void PlayerMenuAction::read(myReader& r) {
  charId = r.readInt();
  select = r.readShort();
}

void PlayerMenuAction::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeShort(select);
}

void PlayerInfo::read(myReader& r) {
  charId = r.readInt();
  power = r.readLong();
  level = r.readUTF();
}

void PlayerInfo::write(myWriter& w) const {
  w.writeInt(charId);
  writeLong(w, power);
  w.writeUTF(level);
}

void MessageLogLine::read(myReader& r) {
  name = r.readUTF();
  text = r.readUTF();
  // A line without a name ends after its text; reading on would ask for bytes that write does not
  // send in that case.
  if (name.empty()) return;
  charId = r.readInt();
  head = r.readShort();
  headIcon = r.readShort();
  body = r.readShort();
  bag = r.readShort();
  leg = r.readShort();
  kind = r.readByte();
  tick = r.readByte();
}

void MessageLogLine::write(myWriter& w) const {
  w.writeUTF(name);
  w.writeUTF(text);
  if (name.empty()) return;
  w.writeInt(charId);
  // The order is that of the reads above, with bag before leg. All five are shorts, so a swap
  // would go unnoticed by the stream and only mix up the values.
  for (int16_t v : {head, headIcon, body, bag, leg}) w.writeShort(v);
  w.writeByte(kind);
  w.writeByte(tick);
}

void PrivateChat::read(myReader& r) {
  charId = r.readInt();
  text = r.readUTF();
}

void PrivateChat::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeUTF(text);
}

void FriendRequest::read(myReader& r) {
  action = r.readByte();
  charId = r.readInt();
}

void FriendRequest::write(myWriter& w) const {
  w.writeByte(action);
  w.writeInt(charId);
}

void TaskInfo::read(myReader& r) {
  taskId = r.readShort();
  step = r.readByte();
  name = r.readUTF();
  details = r.readUTF();
  steps.clear();
  // Both lists are only appended to below, so both must be emptied before a new quest is read.
  counts.clear();
  for (int n = r.readByte(); n > 0; --n) {
    TaskStepInfo s;
    s.text = r.readUTF();
    s.npcId = r.readByte();
    s.mapId = r.readShort();
    s.info = r.readUTF();
    steps.push_back(std::move(s));
  }
  // This list has its own count, a short where the one for the steps is a byte. write has to keep
  // the two sizes different in the same way.
  for (int n = r.readShort(); n > 0; --n) counts.push_back(r.readShort());
}

void TaskInfo::write(myWriter& w) const {
  w.writeShort(taskId);
  w.writeByte(step);
  w.writeUTF(name);
  w.writeUTF(details);
  writeByteCount(w, steps.size(), "task steps");
  for (const auto& s : steps) {
    w.writeUTF(s.text);
    w.writeByte(s.npcId);
    w.writeShort(s.mapId);
    w.writeUTF(s.info);
  }
  writeShortCount(w, counts.size(), "task counts");
  for (int16_t c : counts) w.writeShort(c);
}

void TaskProgress::read(myReader& r) {
  count = r.readShort();
  x = r.readShort();
  y = r.readShort();
}

void TaskProgress::write(myWriter& w) const {
  w.writeShort(count);
  w.writeShort(x);
  w.writeShort(y);
}

void MapTransportList::read(myReader& r) {
  constexpr int TEXT_LENGTHS = 4;  // the two texts' lengths of an entry
  const int n = r.readByte();
  // Each entry has two texts, so it takes at least 4 bytes even if both are empty: a count of 3
  // needs 12 bytes or more. This is only a lower bound, as the texts' contents come on top. The
  // count is at most 127, so the product cannot overflow.
  if (n < 0 || n * TEXT_LENGTHS > r.available())
    throw StreamError("transport list of " + std::to_string(n) + " entries in " + std::to_string(r.available()) +
                      " bytes");
  // Cleared only after the check, so a list refused there leaves the previous entries in place.
  entries.clear();
  for (int i = 0; i < n; ++i) {
    Entry e;
    e.mapName = r.readUTF();
    e.planetName = r.readUTF();
    entries.push_back(std::move(e));
  }
}

void MapTransportList::write(myWriter& w) const {
  // The reader treats a negative count as an error, so the number of entries has to fit a signed
  // byte.
  writeByteCount(w, entries.size(), "transport list entries");
  for (const Entry& e : entries) {
    w.writeUTF(e.mapName);
    w.writeUTF(e.planetName);
  }
}

}  // namespace kvo::messages

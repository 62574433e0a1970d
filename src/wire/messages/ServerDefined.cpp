/*
 * Encodes and decodes the payloads for clans, player lists, the consignment shop, combination,
 * achievements, ranking, magic tree and radar. Fields carry no tags or names, so each read must
 * take them in exactly the order and width its write uses. Lists go through one pair of templates,
 * which put a one-byte count before the entries and call a small function per entry. Records with
 * an action byte handle it first, since it decides which fields follow.
 */
#include "wire/messages/ServerDefined.h"

#include <algorithm>

namespace kvo::messages {

namespace {

// The count is read back as a signed byte, so 127 is the highest that survives: 128 would arrive
// as -128 and the reader would take no entries.
constexpr size_t MAX_BYTE_COUNT = 127;

// Writes a byte count; lists longer than a byte can count are cut.
size_t writeCount(myWriter& w, size_t n) {
  // The caller must send exactly the returned number of entries. For a list of 130 this writes and
  // returns 127; sending the other three would make the reader take them for the next field.
  size_t c = std::min(n, MAX_BYTE_COUNT);
  w.writeByte(static_cast<int>(c));
  return c;
}

// Fills `out` entry by entry, so a list cut short keeps the entries before the cut for a
// reader that catches the StreamError.
template <class T, class ReadOne>
void readList(myReader& r, std::vector<T>& out, ReadOne readOne) {
  // Cleared before the count is read, so a reused record never keeps entries of an earlier
  // payload, even when that read fails. A zero or negative count leaves the list empty.
  out.clear();
  int n = r.readByte();
  for (int i = 0; i < n; ++i) out.push_back(readOne(r));
}

// Entries past the cut are dropped from the end without an error, so a list longer than 127 does
// not compare equal after a round trip.
template <class T, class WriteOne>
void writeList(myWriter& w, const std::vector<T>& v, WriteOne writeOne) {
  size_t n = writeCount(w, v.size());
  for (size_t i = 0; i < n; ++i) writeOne(w, v[i]);
}

// These two give string lists the callback shape the templates expect, a plain function taking the
// reader or the writer.
std::string readText(myReader& r) { return r.readUTF(); }
void writeText(myWriter& w, const std::string& s) { w.writeUTF(s); }

PlayerEntry readPlayer(myReader& r) {
  PlayerEntry e;
  e.charId = r.readInt();
  e.name = r.readUTF();
  e.power = r.readLong();
  e.online = r.readBool();
  return e;
}

void writePlayer(myWriter& w, const PlayerEntry& e) {
  w.writeInt(e.charId);
  w.writeUTF(e.name);
  // The reader's readLong takes exactly eight bytes, so this must send eight for the online flag
  // to be found in its place.
  writeLong(w, e.power);
  w.writeBoolean(e.online);
}

}  // namespace

void ClanMember::read(myReader& r) {
  charId = r.readInt();
  name = r.readUTF();
  role = r.readByte();
  power = r.readLong();
}

void ClanMember::write(myWriter& w) const {
  w.writeInt(charId);
  w.writeUTF(name);
  w.writeByte(role);
  writeLong(w, power);
}

// Adapts the member's in-place read to the value that readList appends. A member enters the list
// only when complete: a cut inside the third leaves two.
static ClanMember readMember(myReader& r) {
  ClanMember m;
  m.read(r);
  return m;
}
static void writeMember(myWriter& w, const ClanMember& m) { m.write(w); }

void ClanInfo::read(myReader& r) {
  id = r.readInt();
  name = r.readUTF();
  slogan = r.readUTF();
  leaderName = r.readUTF();
  level = r.readByte();
  power = r.readLong();
  maxMember = r.readByte();
  // Each list has its own count, so the messages start in the right place even when the member
  // list was cut to 127.
  readList(r, members, readMember);
  readList(r, messages, readText);
}

void ClanInfo::write(myWriter& w) const {
  w.writeInt(id);
  w.writeUTF(name);
  w.writeUTF(slogan);
  w.writeUTF(leaderName);
  w.writeByte(level);
  writeLong(w, power);
  w.writeByte(maxMember);
  writeList(w, members, writeMember);
  writeList(w, messages, writeText);
}

// Reads only what the action carries and leaves the other member fields as they were. In a reused
// record, name and power after LEAVE or ROLE are therefore those of an earlier message.
void ClanMemberChange::read(myReader& r) {
  action = r.readByte();
  if (action == JOIN) {
    member.read(r);
    return;
  }
  // Reached by every action except JOIN, so an unknown action is also taken to carry a character
  // id.
  member.charId = r.readInt();
  if (action == ROLE) member.role = r.readByte();
}

void ClanMemberChange::write(myWriter& w) const {
  w.writeByte(action);
  if (action == JOIN) {
    member.write(w);
    return;
  }
  w.writeInt(member.charId);
  if (action == ROLE) w.writeByte(member.role);
}

void ClanMessages::read(myReader& r) { readList(r, messages, readText); }
void ClanMessages::write(myWriter& w) const { writeList(w, messages, writeText); }
void ClanMembers::read(myReader& r) { readList(r, members, readMember); }
void ClanMembers::write(myWriter& w) const { writeList(w, members, writeMember); }

void ClanSearch::read(myReader& r) {
  // The entry layout is written twice, here and in the write below; a field added to one must be
  // added to the other at the same position.
  readList(r, clans, [](myReader& in) {
    ClanSummary s;
    s.id = in.readInt();
    s.name = in.readUTF();
    s.currMember = in.readByte();
    s.maxMember = in.readByte();
    s.level = in.readByte();
    return s;
  });
}

void ClanSearch::write(myWriter& w) const {
  writeList(w, clans, [](myWriter& out, const ClanSummary& s) {
    out.writeInt(s.id);
    out.writeUTF(s.name);
    out.writeByte(s.currMember);
    out.writeByte(s.maxMember);
    out.writeByte(s.level);
  });
}

void ClanAction::read(myReader& r) {
  action = r.readByte();
  // Only action 0 carries icons; any other value means a text. The field of the branch not taken
  // keeps its old content.
  if (action != 0) {
    text = r.readUTF();
    return;
  }
  readList(r, icons, [](myReader& in) {
    ClanIcon i;
    i.id = in.readShort();
    i.name = in.readUTF();
    i.price = in.readInt();
    return i;
  });
}

void ClanAction::write(myWriter& w) const {
  w.writeByte(action);
  if (action != 0) {
    w.writeUTF(text);
    return;
  }
  writeList(w, icons, [](myWriter& out, const ClanIcon& i) {
    out.writeShort(i.id);
    out.writeUTF(i.name);
    out.writeInt(i.price);
  });
}

void ClanInvite::read(myReader& r) {
  inviterId = r.readInt();
  clanId = r.readInt();
  text = r.readUTF();
}

void ClanInvite::write(myWriter& w) const {
  w.writeInt(inviterId);
  w.writeInt(clanId);
  w.writeUTF(text);
}

void ClanImageList::read(myReader& r) {
  readList(r, images, [](myReader& in) {
    // Reuses the icon type of the clan action without its price, which stays 0 here. Reading a
    // price as well would consume the first four bytes of the next entry.
    ClanIcon i;
    i.id = in.readShort();
    i.name = in.readUTF();
    return i;
  });
}

void ClanImageList::write(myWriter& w) const {
  writeList(w, images, [](myWriter& out, const ClanIcon& i) {
    out.writeShort(i.id);
    out.writeUTF(i.name);
  });
}

void ClanImageParts::read(myReader& r) {
  // The image id precedes the count, so the parts can be matched to their image.
  imageId = r.readShort();
  readList(r, parts, [](myReader& in) { return in.readShort(); });
}

void ClanImageParts::write(myWriter& w) const {
  w.writeShort(imageId);
  writeList(w, parts, [](myWriter& out, int16_t p) { out.writeShort(p); });
}

void PlayerListChange::read(myReader& r) {
  action = r.readByte();
  // Needed for ADD and REMOVE, which append, and for unknown actions, which read nothing more and
  // so leave the list empty.
  entries.clear();
  if (action == LIST) {
    readList(r, entries, readPlayer);
  } else if (action == ADD) {
    entries.push_back(readPlayer(r));
  } else if (action == REMOVE) {
    // Only the id is sent for a removal; name, power and online keep their defaults and say
    // nothing about the player.
    PlayerEntry e;
    e.charId = r.readInt();
    entries.push_back(e);
  }
}

void PlayerListChange::write(myWriter& w) const {
  w.writeByte(action);
  if (action == LIST) {
    writeList(w, entries, writePlayer);
  } else if (action == ADD && !entries.empty()) {
    writePlayer(w, entries.front());
  } else if (action == REMOVE && !entries.empty()) {
    w.writeInt(entries.front().charId);
  }
}

void ConsignPage::read(myReader& r) {
  tab = r.readByte();
  page = r.readByte();
  pageCount = r.readByte();
  // The count covers the items of this page alone and is independent of pageCount, which is passed
  // on unchecked.
  readList(r, items, [](myReader& in) {
    ConsignItem i;
    i.id = in.readInt();
    i.templateId = in.readShort();
    i.price = in.readInt();
    i.quantity = in.readInt();
    i.seller = in.readUTF();
    return i;
  });
}

void ConsignPage::write(myWriter& w) const {
  w.writeByte(tab);
  w.writeByte(page);
  w.writeByte(pageCount);
  writeList(w, items, [](myWriter& out, const ConsignItem& i) {
    out.writeInt(i.id);
    out.writeShort(i.templateId);
    out.writeInt(i.price);
    out.writeInt(i.quantity);
    out.writeUTF(i.seller);
  });
}

// Fields of the other action are not reset, so check action before using text, success or
// templateId. An unknown action consumes just its own byte.
void Combination::read(myReader& r) {
  action = r.readByte();
  if (action == OPEN) {
    text = r.readUTF();
  } else if (action == RESULT) {
    success = r.readBool();
    templateId = r.readShort();
  }
}

void Combination::write(myWriter& w) const {
  w.writeByte(action);
  if (action == OPEN) {
    w.writeUTF(text);
  } else if (action == RESULT) {
    w.writeBoolean(success);
    w.writeShort(templateId);
  }
}

void Achievements::read(myReader& r) {
  // Both texts carry their own length, so entries vary in size and can only be found by reading
  // the list from the start.
  readList(r, list, [](myReader& in) {
    Achievement a;
    a.name = in.readUTF();
    a.description = in.readUTF();
    a.done = in.readBool();
    a.reward = in.readShort();
    return a;
  });
}

void Achievements::write(myWriter& w) const {
  writeList(w, list, [](myWriter& out, const Achievement& a) {
    out.writeUTF(a.name);
    out.writeUTF(a.description);
    out.writeBoolean(a.done);
    out.writeShort(a.reward);
  });
}

void Ranking::read(myReader& r) {
  title = r.readUTF();
  readList(r, entries, [](myReader& in) {
    // The rank is sent with each entry and not derived from its position, so the list order is
    // kept as received.
    RankEntry e;
    e.rank = in.readInt();
    e.name = in.readUTF();
    e.charId = in.readInt();
    e.info = in.readUTF();
    return e;
  });
}

void Ranking::write(myWriter& w) const {
  w.writeUTF(title);
  writeList(w, entries, [](myWriter& out, const RankEntry& e) {
    out.writeInt(e.rank);
    out.writeUTF(e.name);
    out.writeInt(e.charId);
    out.writeUTF(e.info);
  });
}

void MagicTree::read(myReader& r) {
  action = r.readByte();
  // STATE leaves menu alone and MENU leaves the four state values alone, so one reused object can
  // hold the latest of both.
  if (action == STATE) {
    level = r.readByte();
    beans = r.readShort();
    maxBeans = r.readShort();
    seconds = r.readInt();
  } else if (action == MENU) {
    readList(r, menu, readText);
  }
}

void MagicTree::write(myWriter& w) const {
  w.writeByte(action);
  if (action == STATE) {
    w.writeByte(level);
    w.writeShort(beans);
    w.writeShort(maxBeans);
    w.writeInt(seconds);
  } else if (action == MENU) {
    writeList(w, menu, writeText);
  }
}

void Radar::read(myReader& r) {
  // Each card takes five bytes, two for the id, one for the level and two for the amount: three
  // cards make 15 bytes after the count.
  readList(r, cards, [](myReader& in) {
    RadarCard c;
    c.id = in.readShort();
    c.level = in.readByte();
    c.amount = in.readShort();
    return c;
  });
}

void Radar::write(myWriter& w) const {
  writeList(w, cards, [](myWriter& out, const RadarCard& c) {
    out.writeShort(c.id);
    out.writeByte(c.level);
    out.writeShort(c.amount);
  });
}

}  // namespace kvo::messages

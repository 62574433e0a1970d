/*
 * Holds the message structs to their wire format from several sides. Builder functions make
 * well-filled values, which are encoded, decoded and compared; chosen layouts are then checked
 * against literal bytes, and damaged or forged payloads must end in a StreamError. The builders
 * are shared between tests, so changing a value there can alter what another test covers. Structs
 * with long* fields take the width as an argument, and their values must be cut down to fit when
 * it is four bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wire/messages/CharacterRecord.h"
#include "wire/messages/GameDataParts.h"
#include "wire/messages/ItemRecord.h"
#include "wire/messages/Login.h"
#include "wire/messages/MapInfo.h"
#include "wire/messages/OwnCharacter.h"
#include "wire/messages/Play.h"
#include "wire/messages/ServerDefined.h"

namespace kvo::messages {
namespace {

// Casts each int to a signed byte, so 0xFF is stored as -1 and the tables can use whichever form
// reads better.
ByteArray hex(std::initializer_list<int> values) {
  ByteArray out;
  for (int v : values) out.push_back(static_cast<int8_t>(v));
  return out;
}

// Puts at least one entry in each list, so that the round trips and the cut payloads pass through
// the code for every kind of entry.
MapInfo busyMapInfo() {
  MapInfo m;
  m.cx = 120;
  m.cy = -3;
  m.exits = {{0, 200, 24, 264, true, false, "Làng Gió"}, {900, 0, 960, 40, false, true, ""}};
  MobEntry mob;
  mob.isFire = true;
  mob.templateId = 200;  // above 127: travels as an unsigned byte
  mob.sys = -1;
  // Above 2147483647, so it survives only in the eight-byte form; the four-byte round trip
  // replaces it.
  mob.hp = 3'000'000'000LL;
  mob.level = 12;
  // Negative, to show that the sign is kept in both widths.
  mob.maxHp = -7;
  mob.pointx = 300;
  mob.pointy = 240;
  mob.status = 5;
  mob.levelBoss = 2;
  mob.isBoss = true;
  m.mobs.assign(130, mob);  // more than a signed count holds
  m.npcs = {{1, 150, 240, 250, -1}};
  // One item without a radius and one with: the radius follows the owner field when that is
  // WITH_RADIUS, as the byte layout below shows.
  m.items = {{1, 12, 50, 240, GroundItemEntry::NOBODY, 0}, {2, 13, 60, 240, GroundItemEntry::WITH_RADIUS, 30}};
  m.bgItems = {{4, 1, 2}};
  m.effects = {{"eff", "1.2.3.4"}, {"beff", "7"}};
  m.bgType = 3;
  m.teleport3 = 1;
  return m;
}

CharacterRecord someRecord() {
  CharacterRecord c;
  c.clevel = 7;
  c.isInvisiblez = true;
  c.cTypePk = 3;
  c.nClass = 1;
  c.cgender = 2;
  c.head = 64;
  c.cName = "Tiểu Long";
  // Both HP values need more than 32 bits, so tests with four-byte longs have to overwrite them.
  c.cHP = 1'000'000'000'000LL;
  c.cHPFull = 2'000'000'000'000LL;
  c.body = 10;
  c.leg = -1;
  c.bag = 201;
  c.cx = 400;
  c.cy = 240;
  c.eff5BuffHp = 5;
  c.eff5BuffMp = 6;
  c.effects = {{11, 1000, 60000, -2}};
  return c;
}

// Carries text beyond ASCII, an empty string and two options, so the string lengths and the option
// loop are both exercised.
ItemRecord someItem(int16_t templateId) {
  ItemRecord i;
  i.templateId = templateId;
  i.quantity = 99;
  i.info = "Áo vải";
  i.content = "";
  // 65535 is the largest value of two unsigned bytes; a signed read would bring it back as -1.
  i.options = {{47, 65535}, {6, 10}};
  return i;
}

OwnCharacter someOwnCharacter() {
  OwnCharacter o;
  o.charID = 77;
  o.ctaskId = 2;
  o.cgender = 1;
  o.head = 30;
  o.cName = "Mèo Con";
  o.cPower = 5'000'000'000LL;
  o.nClass = 1;
  o.skills = {3, 14};
  o.xu = 1'000'000'000'000LL;
  o.luongKhoa = 5;
  o.luong = 10;
  // The second slot is empty and is written as a template id of -1 with nothing after it, so a
  // reader that expects a full item there loses its place.
  o.body = {someItem(1), ItemRecord{}};
  o.bag = {someItem(7)};
  o.headAvatars = {{30, 500}, {31, 501}};
  o.infoHead = 30;
  o.fused = true;
  o.serverSeconds = 1'700'000'000;
  o.newMember = true;
  return o;
}

// Sets all three optional fields at the end, which the optional tail test then clears to get the
// shortest form.
OwnStats fullStats() {
  OwnStats s;
  s.cHPGoc = 200;
  s.cMPGoc = 100;
  s.cDamGoc = 10;
  s.cHPFull = 5'000'000'000LL;
  s.cMPFull = 100;
  s.cHP = 200;
  s.cMP = 100;
  s.cspeedGoc = 5;
  s.hpFrom1000TiemNang = 20;
  s.cDamFull = 10;
  s.cDefull = 5;
  s.cCriticalFull = 1;
  s.cTiemNang = 12;
  s.expForOneAdd = 1;
  // Too large for a short, so this defence has to travel in its int form.
  s.cDefGoc = 100'000;
  s.cCriticalGoc = 1;
  return s;
}

// Encodes, decodes the whole payload and compares.
template <typename T, typename... Args>
void expectRoundTrip(const char* what, const T& value, Args... args) {
  SCOPED_TRACE(what);
  // The same arguments go to both directions; a width given to just one of them would shift each
  // field after the first long.
  const ByteArray bytes = encode(value, args...);
  EXPECT_EQ(decodeWhole<T>(bytes, args...), value);
}

TEST(MessageStructs, EveryStructReadsBackWhatItWrote) {
  for (LongWidth width : {LongWidth::Eight, LongWidth::Four}) {
    SCOPED_TRACE(width == LongWidth::Four ? "long* as 4 bytes" : "long* as 8 bytes");
    MapInfo info = busyMapInfo();
    // 2'000'000'000 stays below the limit of a signed 32-bit number, 2147483647, so it comes back
    // unchanged.
    if (width == LongWidth::Four)  // only the low 32 bits travel
      for (auto& m : info.mobs) m.hp = 2'000'000'000;
    expectRoundTrip("map information", info, width);
    expectRoundTrip("map entry", MapEntry{7, 1, 2, 1, 0, "Đảo Rùa", 3, info, true}, width);
    expectRoundTrip("grid answer", MapGridAnswer{3, 2, {0, 1, 2, 255, 4, 5}, info, false}, width);

    CharacterRecord record = someRecord();
    // A negative value checks that the four bytes are widened with their sign: without that, -5
    // would come back as 4294967291.
    if (width == LongWidth::Four) record.cHP = record.cHPFull = -5;
    CharacterEnter enter;
    enter.charId = 9;
    enter.clanId = -100;
    enter.record = record;
    enter.arrival = 1;
    enter.mount = 350;
    enter.greenTick = 1;
    expectRoundTrip("character enters", enter, width);
    enter.hasGreenTick = false;
    // The byte isn't written without the flag, so a tick left at 1 would be lost on the way and
    // the comparison would fail.
    enter.greenTick = 0;
    expectRoundTrip("character enters without the green tick", enter, width);
    expectRoundTrip("character refresh", CharacterRefresh{9, -2, record, 5, 3, 7}, width);

    OwnStats stats = fullStats();
    // The builder's 5'000'000'000 doesn't fit in four bytes.
    if (width == LongWidth::Four) stats.cHPFull = 100;
    expectRoundTrip("own stats", stats, width);
  }
  expectRoundTrip("item", someItem(3));
  // Two options give the same count byte either way; the two counts part only from 128 options on,
  // which the test of the writers covers.
  expectRoundTrip("item with a signed option count", someItem(3), OptionCount::Signed);
  expectRoundTrip("empty slot", ItemRecord{});
  expectRoundTrip("own character", someOwnCharacter());

  // Empty blocks sit between filled ones, so a wrong length for an empty block would shift the
  // bytes of the next.
  expectRoundTrip("game data", GameDataBlocks{4, hex({1, 2}), {}, hex({3, 4, 5}), {}, hex({6, 7}), hex({8, 9})});
  expectRoundTrip("map templates",
                  MapTemplates{3, {"Làng A", "Làng B"}, {{"Ông Già", 1, 2, 3, {{"Đi", "Về"}, {}}}}, {{1, "Sói", 500, 2, 3, 4}}});
  SkillTemplateEntry skill{2, "Đấm", 7, 0, 1, 88, "x%", "đánh gần", {{10, 1, 9'000'000'000LL, 5, 1000, 40, 20, 1, 30, 0, "?"}}};
  expectRoundTrip("skill templates", SkillTemplates{9, {"sát thương"}, {{"Võ sĩ", {skill}}, {"Pháp sư", {}}}});
  ItemTemplateEntry shirt{0, 1, "Áo", "vải", 1, 100, 55, 12, true};
  // Each kind fills only the fields it carries. A value in a field of another kind would not
  // survive the trip.
  ItemData options{5, ItemData::KIND_OPTIONS, {{"HP+#", 1}}, 0, {}, {}};
  ItemData templates{5, ItemData::KIND_TEMPLATES, {}, 0, {shirt, shirt}, {}};
  ItemData range{5, ItemData::KIND_RANGE, {}, 40, {shirt}, {}};
  ItemData heads{5, ItemData::KIND_HEAD_2FR, {}, 0, {}, {{1, 2}, {}}};
  for (const ItemData* part : {&options, &templates, &range, &heads}) expectRoundTrip("item data", *part);

  expectRoundTrip("login", LoginRequest{"an", "mật khẩu", "0.1.0", 1});
  // No guest name at all here, and a given one in the next line, to cover both states of the
  // optional.
  expectRoundTrip("register", RegisterRequest{"an", "pw", std::nullopt, ""});
  expectRoundTrip("register from a guest", RegisterRequest{"an", "pw", "khach123", "a"});
  expectRoundTrip("guest login", GuestLogin{"khach123"});
  expectRoundTrip("login refused", LoginAnswer{false, "Sai mật khẩu"});
  expectRoundTrip("login accepted", LoginAnswer{true, ""});
  expectRoundTrip("data versions", DataVersions{1, -2, 3, 126, true});
  expectRoundTrip("character list", CharacterList{{{5, "An", 1, 2, 3, 1LL << 40}, {6, "Bình", 4, 5, 6, 0}}});
  expectRoundTrip("server list", ServerList{"Kovara:127.0.0.1:14445:0,0,0", 1, 0});
  expectRoundTrip("create character", CreateCharacter{"Mèo", 2, 31});
  expectRoundTrip("character move", CharacterMove{5, -1, 300});
  expectRoundTrip("move with y", MoveRequest{1, 200, int16_t{240}});
  expectRoundTrip("move without y", MoveRequest{0, 200, std::nullopt});
  expectRoundTrip("chat", ChatLine{5, "xin chào"});
  expectRoundTrip("zones", ZoneList{{{0, 3, 50}, {1, 200, 200}}});
  expectRoundTrip("NPC dialog", NpcDialog{4, "Ngươi muốn đi đâu?", {"Đến Làng A", "Từ chối"}});
  expectRoundTrip("menu choice", MenuChoice{4, 1});
}

// The field order and widths are what the other side reads; a mistake made the same way in
// read and write would survive a round trip, so a few layouts are pinned byte by byte.
TEST(MessageStructs, LayoutsArePinnedByteByByte) {
  MobEntry mob;
  // 200 stands as one unsigned byte in the expected payload.
  mob.templateId = 200;
  mob.hp = 5;
  mob.level = 3;
  mob.maxHp = 6;
  // Chosen so that both bytes differ: 258 is 1 * 256 + 2, written 1, 2. Swapped bytes would show
  // at once.
  mob.pointx = 258;
  mob.pointy = 1;
  mob.status = 2;
  mob.isBoss = true;
  MapInfo info;
  info.cx = 1;
  info.cy = 2;
  info.mobs = {mob};
  info.items = {{1, 2, 3, 4, GroundItemEntry::WITH_RADIUS, 9}};
  // Two templates starting at 10 give the upper bound 10 + 2 = 12, which is one past the last id.
  const ByteArray range = encode(ItemData{4, ItemData::KIND_RANGE, {}, 10, {{}, {}}, {}});
  // Just the version, the kind and the two short bounds are compared; the templates after them are
  // left out.
  const ByteArray rangeHead(range.begin(), range.begin() + 6);
  const struct {
    const char* what;
    ByteArray bytes, expected;
  } cases[] = {
      {"map information, long* as 4 bytes", encode(info, LongWidth::Four),
       hex({0, 1, 0, 2,  // cx, cy
            0,           // no exits
            1, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 5, 3, 0, 0, 0, 6, 1, 2, 0, 1, 2, 0, 1,  // one monster
            0,                                                                     // no NPCs
            1, 0, 1, 0, 2, 0, 3, 0, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0, 9,  // one item with a radius
            0, 0, 0, 0, 0, 0})},  // no background items, no effects, bgType, teleport3
      {"empty slot", encode(ItemRecord{}), hex({0xFF, 0xFF})},
      {"item", encode(ItemRecord{2, 1, "a", "", {{3, 0x8001}}}),
       hex({0, 2, 0, 0, 0, 1, 0, 1, 'a', 0, 0, 1, 3, 0x80, 0x01})},
      {"character enters, long* as 8 bytes",
       encode(CharacterEnter{1, -1, CharacterRecord{}, 0, 0, -1, 0, 0, -1, -1, -1, true, 1}, LongWidth::Eight),
       hex({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF,      // char id, clan id
            0, 0, 0, 0, 0, 0, 0, 0, 0,              // level .. head, name ""
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // HP, full HP
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // body .. buffs, no effects
            0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1})},
      {"move without y", encode(MoveRequest{1, 300, std::nullopt}), hex({1, 1, 44})},
      {"item range 10 to 12: the bounds before the templates", rangeHead, hex({4, 2, 0, 10, 0, 12})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

// A payload cut anywhere before its end is a StreamError, never a read past the buffer.
TEST(MessageStructs, ACutPayloadIsAStreamError) {
  // Each case pairs a valid payload with a function that reads it into a fresh struct. Structs
  // whose last fields may be missing don't belong here, since some of their cuts are valid
  // payloads.
  const struct {
    const char* what;
    ByteArray bytes;
    std::function<void(myReader&)> read;
  } cases[] = {
      {"map entry", encode(MapEntry{1, 0, 1, 0, 0, "A", 0, busyMapInfo(), false}, LongWidth::Eight),
       [](myReader& r) { MapEntry().read(r, LongWidth::Eight); }},
      {"grid answer", encode(MapGridAnswer{2, 1, {1, 2}, busyMapInfo(), true}, LongWidth::Four),
       [](myReader& r) { MapGridAnswer().read(r, LongWidth::Four); }},
      {"character refresh", encode(CharacterRefresh{1, 2, someRecord(), 0, 0, 0}, LongWidth::Eight),
       [](myReader& r) { CharacterRefresh().read(r, LongWidth::Eight); }},
      {"own character", encode(someOwnCharacter()), [](myReader& r) { OwnCharacter().read(r); }},
      {"skill templates", encode(SkillTemplates{1, {"a"}, {{"b", {SkillTemplateEntry{}}}}}),
       [](myReader& r) { SkillTemplates().read(r); }},
      {"game data", encode(GameDataBlocks{1, hex({1, 2}), hex({3, 4}), {}, {}, {}, {}}),
       [](myReader& r) { GameDataBlocks().read(r); }},
  };
  for (const auto& c : cases) {
    // Runs from an empty payload to one byte short of the whole; the full length is left out
    // because it must read without error.
    for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
      myReader r(ByteArray(c.bytes.begin(), c.bytes.begin() + static_cast<long>(cut)));
      EXPECT_THROW(c.read(r), StreamError) << c.what << " cut to " << cut << " bytes";
    }
  }
}

TEST(MessageStructs, ForgedSizesAreRefusedBeforeAnythingIsAllocated) {
  myReader grid(hex({255, 255, 0}));  // 65025 cells announced, one byte sent
  EXPECT_THROW(MapGridAnswer().read(grid, LongWidth::Eight), StreamError);
  // Announces 2147483647 bytes with one byte behind it, so the length must be checked against what
  // remains before memory is taken.
  myReader block(hex({0x7F, 0xFF, 0xFF, 0xFF, 1}));
  EXPECT_THROW(readBlock(block), StreamError);
  // The length reads as -2, which must not turn into a huge unsigned size.
  myReader negative(hex({0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_THROW(readBlock(negative), StreamError);
  // A length of 1, followed by two bytes that aren't part of the block. Both must still be there
  // afterwards, so the reader doesn't step over a byte for that length.
  myReader tiny(hex({0, 0, 0, 1, 9, 8}));
  EXPECT_TRUE(readBlock(tiny).empty()) << "a length of 1 carries no bytes";
  EXPECT_EQ(tiny.available(), 2);
}

TEST(MessageStructs, WritersRefuseListsTheirCountCannotSay) {
  MapInfo info;
  // One more than an unsigned count byte can say; cut to a byte, 256 would be written as 0.
  info.exits.resize(256);
  EXPECT_THROW(encode(info, LongWidth::Eight), StreamError);
  CharacterList list;
  // The character count is signed, so its limit is 127.
  list.characters.resize(128);
  EXPECT_THROW(encode(list), StreamError);
  ItemRecord item = someItem(1);
  // 128 fits the unsigned option count but not the signed one, so the same item is accepted by one
  // form and refused by the other.
  item.options.resize(128);
  EXPECT_NO_THROW(encode(item));
  EXPECT_THROW(encode(item, OptionCount::Signed), StreamError);
  // A grid of 2 by 2 needs four cells and gets three.
  EXPECT_THROW(encode(MapGridAnswer{2, 2, {1, 2, 3}, {}, false}, LongWidth::Eight), StreamError)
      << "cells that do not fill the grid";
  // The upper bound would be 32767 + 1, which a signed short can't hold.
  EXPECT_THROW(encode(ItemData{1, ItemData::KIND_RANGE, {}, 32767, {{}}, {}}), StreamError);
}

TEST(MessageStructs, OptionalTailsFollowTheBytesThatRemain) {
  // Encoded without its three optional fields, the struct gives a head to which each case adds its
  // own tail.
  OwnStats base = fullStats();
  base.expForOneAdd.reset();
  base.cDefGoc.reset();
  base.cCriticalGoc.reset();
  const ByteArray head = encode(base, LongWidth::Eight);
  // The tail has no marks, so its length alone decides: 1 byte is the critical, 2 the experience,
  // 3 both, 5 adds the defence as a short and 7 as an int. For 5 bytes, 0xFF, 0xFE reads as -2;
  // for 7, the bytes 0, 1, 0, 0 read as 65536.
  const struct {
    ByteArray tail;
    std::optional<int16_t> exp;
    std::optional<int32_t> def;
    std::optional<int8_t> crit;
  } cases[] = {
      {{}, {}, {}, {}},
      {hex({4}), {}, {}, 4},
      {hex({0, 2}), 2, {}, {}},
      {hex({0, 2, 4}), 2, {}, 4},
      {hex({0, 2, 0xFF, 0xFE, 4}), 2, -2, 4},           // defence as a short
      {hex({0, 2, 0, 1, 0, 0, 4}), 2, 65536, 4},         // defence as an int
  };
  for (const auto& c : cases) {
    ByteArray bytes = head;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    myReader r(bytes);
    OwnStats s;
    s.read(r, LongWidth::Eight);
    EXPECT_EQ(s.expForOneAdd, c.exp) << c.tail.size() << " tail bytes";
    EXPECT_EQ(s.cDefGoc, c.def) << c.tail.size() << " tail bytes";
    EXPECT_EQ(s.cCriticalGoc, c.crit) << c.tail.size() << " tail bytes";
  }
  // A defence without the experience before it has no length of its own in that scheme, so the
  // writer refuses it.
  OwnStats orphan = base;
  orphan.cDefGoc = 3;
  EXPECT_THROW(encode(orphan, LongWidth::Eight), StreamError) << "would read back as expForOneAdd";

  myReader noTick(encode(CharacterEnter{}, LongWidth::Eight));
  // The green tick is the last byte of the payload; with it gone the struct must still read, with
  // the flag off.
  noTick.buffer.pop_back();
  CharacterEnter enter;
  enter.read(noTick, LongWidth::Eight);
  EXPECT_FALSE(enter.hasGreenTick);

  // Template 1, quantity 1, two empty strings, then the count byte 0xFF. Read as signed it is -1,
  // while an unsigned count would ask for 255 options that aren't there.
  myReader negativeOptions(hex({0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0xFF}));
  ItemRecord item;
  item.read(negativeOptions, OptionCount::Signed);
  EXPECT_TRUE(item.options.empty()) << "a negative signed count reads no options";
}

TEST(MessageStructs, AnEmptyItemRangeStillCarriesItsBounds) {
  // Both bounds are 10, so the number of templates, upper bound minus first, is 0, and the six
  // bytes are the whole payload.
  myReader r(hex({7, ItemData::KIND_RANGE, 0, 10, 0, 10}));
  ItemData part;
  part.read(r);
  EXPECT_EQ(part.version, 7);
  EXPECT_EQ(part.first, 10);
  EXPECT_TRUE(part.templates.empty());
  EXPECT_EQ(r.available(), 0);
}

}  // namespace
}  // namespace kvo::messages

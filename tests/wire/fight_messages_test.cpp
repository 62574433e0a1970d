// The fighting and item payloads both sides share: round trips, the layouts pinned where a
// field is easy to get wrong the same way on both sides, and the tails that depend on the
// bytes left.
#include <gtest/gtest.h>

#include "wire/Commands.h"
#include "wire/messages/Fight.h"
#include "wire/messages/Items.h"
#include "wire/messages/Play.h"

namespace kvo::messages {
namespace {

namespace toServer = cmd::toServer;

// Takes ints so that bytes can be written either way: 0xFF and -1 both become the int8_t -1, and
// 200 becomes -56.
ByteArray hex(std::initializer_list<int> values) {
  ByteArray out;
  for (int v : values) out.push_back(static_cast<int8_t>(v));
  return out;
}

// The extra arguments, such as the long width or the command, go to both encode and decode,
// because the reader has to be told them just as the writer was. The comparison uses the struct's
// own operator==.
template <typename T, typename... Args>
void expectRoundTrip(const char* what, const T& value, Args... args) {
  SCOPED_TRACE(what);
  EXPECT_EQ(decodeWhole<T>(encode(value, args...), args...), value);
}

TEST(FightMessages, EveryStructReadsBackWhatItWrote) {
  for (LongWidth w : {LongWidth::Eight, LongWidth::Four}) {
    SCOPED_TRACE(w == LongWidth::Four ? "long* as 4 bytes" : "long* as 8 bytes");
    expectRoundTrip("hit", MobHit{200, 5, 40, true, 3}, w);
    expectRoundTrip("attack on another", MobAttack{1, 77, 120, 30}, w, true);
    // With the flag false the target is the receiver, so no character id is given. The last field
    // is empty here as well; the tails test below shows that it is read only when bytes remain.
    expectRoundTrip("attack on me", MobAttack{1, {}, 120, {}}, w, false);
    expectRoundTrip("death", MobDie{2, 50, false, {{9, 8, 300, 240, 77}, {10, 12, 310, 240, -1}}}, w);
    expectRoundTrip("respawn", MobRespawn{2, 1, 0, 500}, w);
    expectRoundTrip("hit on a player", SkillOnChars{5, 30, {6, 7}, CharHitResult{0, 99, true, false}}, w, false);
    expectRoundTrip("the attacker's form", SkillOnChars{5, 30, {6}, CharHitResult{1, 99, false, true}}, w, true);
    expectRoundTrip("no hit", SkillOnChars{5, 30, {6}, std::nullopt}, w, false);
    expectRoundTrip("injured", CharInjured{6, 100, 20, false, -1}, w);
    expectRoundTrip("power", PowerGain{PowerGain::BOTH, 1234}, w);
    expectRoundTrip("own value", OwnValue{-3}, w);
    expectRoundTrip("char HP", CharHp{6, 10, 200}, w);
  }
  expectRoundTrip("skill on mobs", SkillOnMobs{5, 30, {0, 1, 255}});
  expectRoundTrip("another's death", Death{6, 2, 300, 240, {}}, true);
  // The power is 2 to the 40th, which is lost if either side treats it as a 32-bit number. The
  // flag false means the player's own death, which carries no character id.
  expectRoundTrip("own death with power", Death{{}, 0, 300, 240, int64_t{1} << 40}, false);
  expectRoundTrip("revival", Revival{6, 300, 240});
  expectRoundTrip("mode", CharPkType{6, 5});
  expectRoundTrip("named keys", NamedSkillKeys{"KSkill", {1, 0, -1}});
  expectRoundTrip("no named keys", NamedSkillKeys{"CSkill", {}});
  expectRoundTrip("area item", GroundItemPlaced{3, 12, 50, 240, GroundItemPlaced::AREA, 30});
  expectRoundTrip("taken", GroundItemTaken{3, 77});
  expectRoundTrip("picked", GroundItemPicked{3, "", 40});
  expectRoundTrip("bag", BagUpdate{BagUpdate::REPLACE, {ItemRecord{8, 3, "", "", {{5, 50}}}, ItemRecord{}}, 0, 0});
  expectRoundTrip("bag quantity", BagUpdate{BagUpdate::QUANTITY, {}, 4, 0});
  expectRoundTrip("use by template", UseItem{0, 1, UseItem::BY_TEMPLATE, 193});
  expectRoundTrip("menu", ServerMenu{{"Bật chế độ tự do", "Để sau"}});
  expectRoundTrip("value menu", ValueMenu{"Thách đấu?", {{"Đồng ý", 1}, {"Từ chối", 0}}});
  expectRoundTrip("player menu", PlayerMenu{6, {{"Chào", 1}}});
  expectRoundTrip("player info", PlayerInfo{6, int64_t{1} << 35, "Cấp 3"});
  for (int8_t command : {toServer::ATTACK_MOBS, toServer::ATTACK_MOBS_AND_CHARS, toServer::ATTACK_CHARS}) {
    // A list the command doesn't carry has to stay empty: it would not be written, would read back
    // empty, and the comparison would fail.
    AttackRequest r;
    if (command != toServer::ATTACK_CHARS) r.mobs = {{3, false}, {200, false}};
    if (command != toServer::ATTACK_MOBS) r.chars = {6, -1};
    r.dir = -1;
    expectRoundTrip("attack", r, command);
  }
}

// The layouts of the requests' edge cases and of the tails the server's messages rely on.
TEST(FightMessages, LayoutsArePinnedByteByByte) {
  // The direction isn't set in these three requests, so the 1 that ends each expected payload is
  // its default.
  AttackRequest oneMob;
  oneMob.mobs = {{4, false}};
  AttackRequest both;
  // The expected bytes show a count before the monsters and none before the characters: 2, then
  // monsters 1 and 2, then the four id bytes 1, 2, 3, 4, then the direction.
  both.mobs = {{1, false}, {2, false}};
  both.chars = {0x01020304};
  AttackRequest playerMonster;
  // An id of 300 doesn't fit a byte. The expected bytes hold -1 as the mark, then the id as an
  // int: 0, 0, 1, 44, which is 1 * 256 + 44.
  playerMonster.mobs = {{300, true}};
  // Both sides are built when the table is, so an encode that throws ends the test before any case
  // is compared.
  const struct {
    const char* what;
    ByteArray bytes, expected;
  } cases[] = {
      {"54: one ordinary monster, then the direction", encode(oneMob, toServer::ATTACK_MOBS), hex({4, 1})},
      {"67: two monsters and a character", encode(both, toServer::ATTACK_MOBS_AND_CHARS_2), hex({2, 1, 2, 1, 2, 3, 4, 1})},
      {"54: a player's monster by its int id", encode(playerMonster, toServer::ATTACK_MOBS), hex({-1, 0, 0, 1, 44, 1})},
      {"-9 with damage 1 ends after the damage", encode(MobHit{3, 7, 1, true, 5}, LongWidth::Four),
       hex({3, 0, 0, 0, 7, 0, 0, 0, 1})},
      {"-17 with its power", encode(Death{{}, 1, 2, 3, 4}, false), hex({1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4})},
      {"-30/61: a four-byte length", encode(NamedSkillKeys{"K", {7}}), hex({0, 1, 'K', 0, 0, 0, 1, 7})},
      {"use with an index: no template", encode(UseItem{0, 1, 3, 99}), hex({0, 1, 3})},
      {"use by template", encode(UseItem{0, 1, -1, 193}), hex({0, 1, -1, 0, -63})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(FightMessages, TailsFollowTheBytesThatRemain) {
  MobAttack withoutMp;
  // One byte for the monster and four for the damage, 0, 0, 0, 9. Nothing is left after that, so
  // mp stays empty instead of the read failing.
  myReader r1(hex({1, 0, 0, 0, 9}));
  withoutMp.read(r1, LongWidth::Four, false);
  EXPECT_EQ(withoutMp.hp, 9);
  EXPECT_FALSE(withoutMp.mp);

  SkillOnMobs fewer;
  // Four bytes of character id (5), one for the skill (30), then one byte per monster to the end
  // of the payload, with no count.
  myReader r2(hex({0, 0, 0, 5, 30, 1, 2}));
  fewer.read(r2);
  EXPECT_EQ(fewer.mobs, (std::vector<uint8_t>{1, 2})) << "fewer than ten is no error";
  SkillOnMobs more;
  // The same five leading bytes, followed by eleven monsters, one more than is kept.
  ByteArray eleven = hex({0, 0, 0, 5, 30});
  for (int i = 0; i < 11; ++i) eleven.push_back(static_cast<int8_t>(i));
  myReader r3(eleven);
  more.read(r3);
  EXPECT_EQ(more.mobs.size(), 10u) << "ten at most";

  AttackRequest many;
  ByteArray chars;
  // Twelve character ids of four bytes each, 1 to 12. With the direction byte added below that
  // makes 49 bytes, so the reader has to leave the last one out of the ids.
  for (int i = 0; i < 12; ++i) chars.insert(chars.end(), {0, 0, 0, static_cast<int8_t>(i + 1)});
  chars.push_back(1);
  myReader r4(chars);
  many.read(r4, toServer::ATTACK_CHARS);
  EXPECT_EQ(many.chars.size(), AttackRequest::MAX_TARGETS) << "the rest is read and dropped";
  // The ids past the limit must still be consumed, or the direction would be taken from the middle
  // of one.
  EXPECT_EQ(r4.available(), 0);

  // The mark -1 promises a four-byte id, but just three bytes follow.
  myReader cutMonster(hex({-1, 0, 0, 1}));
  EXPECT_THROW(AttackRequest().read(cutMonster, toServer::ATTACK_MOBS), StreamError) << "a player's monster without its id";
  // After the name "K" the length reads 0x00007FFF, or 32767, with a single byte behind it.
  myReader longKeys(hex({0, 1, 'K', 0, 0, 0x7F, 0xFF, 1}));
  EXPECT_THROW(NamedSkillKeys().read(longKeys), StreamError) << "a length beyond the payload";
  // Even a request without targets needs its direction byte, so an empty payload is refused.
  myReader noDirection(hex({}));
  EXPECT_THROW(AttackRequest().read(noDirection, toServer::ATTACK_MOBS), StreamError);
}

}  // namespace
}  // namespace kvo::messages

// The object a tap lands on: the widened box's edges, the order of the lists with an NPC hit
// first taken at once, the nearer later hit, and what is passed over.
#include <gtest/gtest.h>

#include "game/MapTaps.h"
#include "protocol/support/HandlerHarness.h"
#include "world/Mob.h"
#include "world/Npc.h"

namespace kvo::test {
namespace {

using dispatch::Harness;

class Taps : public ::testing::Test {
 protected:
  Taps() { me = v.meAs(1, 1000, 240); }
  template <class T>
  bool found(int32_t x, int32_t y, const std::shared_ptr<T>& expected) {
    const auto o = findClickToItem(v.map(), *me, x, y);
    const auto* p = o ? std::get_if<std::shared_ptr<T>>(&*o) : nullptr;
    return p && *p == expected;
  }
  Harness v;
  std::shared_ptr<Char> me;
};

TEST_F(Taps, ABoxWidenedBy30OnEverySide) {
  auto mob = v.addMob(0, 300, 240);  // 24 x 24: x 288 to 312, y 216 to 240
  struct Case {
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {{258, 230, true}, {257, 230, false}, {342, 230, true}, {343, 230, false},
                        {300, 186, true}, {300, 185, false}, {300, 270, true}, {300, 271, false}};
  for (const Case& c : cases)
    EXPECT_EQ(findClickToItem(v.map(), *me, c.x, c.y).has_value(), c.hit) << c.x << "," << c.y;
  EXPECT_TRUE(found(300, 230, mob));
}

TEST_F(Taps, TheNearerOfTwoOverlappingObjectsAndTheFirstNpc) {
  // A monster 10 pixels from the tap and an NPC 5: the monster is found first, the NPC is nearer.
  auto mob = v.addMob(0, 310, 240);
  auto npc = v.addNpc(3);
  npc->cx = 305;
  npc->cy = 240;
  EXPECT_TRUE(found(300, 240, npc));
  // With no monster hit, the first NPC hit is taken though a player stands nearer.
  mob->x = 900;
  npc->cx = 320;
  auto other = v.addChar(7, 301, 240);
  EXPECT_TRUE(found(300, 240, npc));
  // An invisible player is never chosen, nor the own summoned monster.
  v.map().vNpc.removeAllElements();
  other->isInvisiblez = true;
  EXPECT_FALSE(findClickToItem(v.map(), *me, 300, 240).has_value());
  mob->x = 300;
  mob->isMobMe = true;
  me->mobMe = mob;
  EXPECT_FALSE(findClickToItem(v.map(), *me, 300, 240).has_value());
}

}  // namespace
}  // namespace kvo::test

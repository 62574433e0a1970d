// Boss notices from the system notice line: the announcement's parts, lines that do not split
// or do not speak of a boss, the map each names, the ages drawn, the list of five and its taps.
#include <gtest/gtest.h>

#include "automation/ShowBoss.h"
#include "world/formats/WorldData.h"

namespace kvo {
namespace {

// A map's position in this list is its ID. The spaces around the third name are deliberate input:
// an announcement without them must still find ID 2.
const std::vector<std::string> NAMES = {"Làng Mây Khởi", "Đồi Mây Trắng", " Rừng Mây Trắng "};

TEST(ShowBoss, AnnouncementsSplitIntoNameAndMap) {
  // The map's text is kept as announced, without its outer spaces, while the ID is looked up
  // without regard to case: "đồi mây trắng" keeps its small letters and still gives 1. An unknown
  // map still parses, with ID -1. The zone part may be absent, and the prefix may be "BOSS:" or a
  // tag in brackets.
  struct Case {
    const char* text;
    bool parsed;
    const char* name;
    const char* map;
    int mapID;
  } cases[] = {
      {"BOSS: Mãng Xà Núi vừa xuất hiện tại Đồi Mây Trắng khu vực 0", true, "Mãng Xà Núi", "Đồi Mây Trắng", 1},
      {"BOSS: Mãng Xà Núi vừa xuất hiện tại đồi mây trắng   khu vực 2", true, "Mãng Xà Núi", "đồi mây trắng", 1},
      {"BOSS: Người Tuyết vừa xuất hiện tại Rừng Mây Trắng khu vực 1", true, "Người Tuyết", "Rừng Mây Trắng", 2},
      {"BOSS: Kẻ Lạ vừa xuất hiện tại Nơi Không Có khu vực 1", true, "Kẻ Lạ", "Nơi Không Có", -1},
      {"[Hệ] Thủy Quái vừa xuất hiện tại Làng Mây Khởi khu vực 3", true, "Thủy Quái", "Làng Mây Khởi", 0},
      {"BOSS: Mãng Xà Núi vừa xuất hiện tại Đồi Mây Trắng", true, "Mãng Xà Núi", "Đồi Mây Trắng", 1},
      // Three parts however they came: the zone's marker alone still splits the line.
      {"BOSS: Mãng Xà Núi xuất hiện tại Đồi Mây Trắng khu vực 1", true, "Mãng Xà Núi xuất hiện tại Đồi Mây Trắng", "1", -1},
      {"BOSS: Mãng Xà Núi đã bị Ai Đó tiêu diệt", false, "", "", -1},
      {"", false, "", "", -1},
      {"BOSS", false, "", "", -1},
  };
  for (const auto& c : cases) {
    const auto b = ShowBoss::parse(c.text, NAMES, 1234);
    // Fatal, because the checks below dereference the result; a row that is rightly refused has
    // nothing more to compare and is skipped on the next line.
    ASSERT_EQ(b.has_value(), c.parsed) << c.text;
    if (!b) continue;
    EXPECT_EQ(b->nameBoss, c.name) << c.text;
    EXPECT_EQ(b->mapName, c.map) << c.text;
    EXPECT_EQ(b->mapID, c.mapID) << c.text;
    EXPECT_EQ(b->time, 1234);
  }
}

TEST(ShowBoss, AgesUnderAndFromAMinute) {
  // Milliseconds are cut to whole seconds, so 59'999 is still 59s. There is no hour unit:
  // 3'725'000 ms is 3725 s, which is 62 * 60 + 5, hence "62m 5s". A negative age is shown as 0s.
  const struct {
    int64_t ms;
    const char* age;
  } cases[] = {{0, "0s"}, {59'999, "59s"}, {60'000, "1m 0s"}, {61'000, "1m 1s"}, {3'725'000, "62m 5s"}, {-5, "0s"}};
  for (const auto& c : cases) EXPECT_EQ(ShowBoss::age(c.ms), c.age) << c.ms;
  ShowBoss b;
  b.nameBoss = "Mãng Xà Núi";
  b.mapName = "Đồi Mây Trắng";
  b.time = 1000;
  // line() takes the current time, not an age: 60'000 - 1000 leaves 59 seconds.
  EXPECT_EQ(b.line(60'000), "Mãng Xà Núi - Đồi Mây Trắng - 59s");
  EXPECT_TRUE(b.isHere(" đồi mây trắng"));
  EXPECT_FALSE(b.isHere("Làng Mây Khởi"));
}

TEST(BossNotices, OnlyBossAppearancesAreKeptFiveAtMost) {
  BossNotices list(NAMES);
  EXPECT_FALSE(list.intake("Chào mừng bạn đến với máy chủ", 0));
  EXPECT_FALSE(list.intake("BOSS: Mãng Xà Núi đã bị Ai Đó tiêu diệt", 0)) << "a kill is not an appearance";
  EXPECT_FALSE(list.intake("BOSS xuất hiện", 0)) << "does not split";
  // Six notices go into a list of five, so "Boss 0" drops out at the front and the newest stands
  // at the back.
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(list.intake("BOSS: Boss " + std::to_string(i) + " vừa xuất hiện tại Làng Mây Khởi khu vực 0", i * 1000));
  ASSERT_EQ(list.bossNotif().size(), BossNotices::MAX_NOTICES);
  EXPECT_EQ(list.bossNotif().front().nameBoss, "Boss 1") << "the oldest went";
  EXPECT_EQ(list.bossNotif().back().nameBoss, "Boss 5");
}

TEST(BossNotices, ATapFindsTheLineItLandsOn) {
  BossNotices list(NAMES);
  list.intake("BOSS: Một vừa xuất hiện tại Làng Mây Khởi khu vực 0", 0);
  list.intake("BOSS: Hai vừa xuất hiện tại Đồi Mây Trắng khu vực 0", 0);
  // The tap test uses these widths, so they are set by hand here, where nothing has been drawn.
  list.bossNotif()[0].stringLength = 100;
  list.bossNotif()[1].stringLength = 50;
  // Lines are aligned to the right and rows are 10 high. With a width of 400, x 300 hits the first
  // line, 100 wide, but misses the second, 50 wide, which x 360 hits. The right edge lies between
  // 394, a hit, and 396, a miss.
  const int width = 400, top = BossNotices::TAP_TOP;
  // Compares addresses: tapped() must return the list's own entry, not a copy.
  EXPECT_EQ(list.tapped(300, top + 1, width), &list.bossNotif()[0]);
  EXPECT_EQ(list.tapped(394, top + 9, width), &list.bossNotif()[0]);
  EXPECT_EQ(list.tapped(300, top + 11, width), nullptr) << "left of the shorter second line";
  EXPECT_EQ(list.tapped(360, top + 11, width), &list.bossNotif()[1]);
  EXPECT_EQ(list.tapped(396, top + 1, width), nullptr) << "in the right margin";
  EXPECT_EQ(list.tapped(360, top + 21, width), nullptr) << "below the list";
}

TEST(BossNotices, TheServersAnnouncementsNameItsMaps) {
  const auto& names = formats::WorldData::builtin().names();
  BossNotices list(names);
  // The announcement is built from the world data's own third name, so the ID must come back as 2,
  // the index it was taken from.
  ASSERT_TRUE(list.intake("BOSS: Mãng Xà Núi vừa xuất hiện tại " + names[2] + " khu vực 0", 0));
  EXPECT_EQ(list.bossNotif().back().mapID, 2);
}

}  // namespace
}  // namespace kvo

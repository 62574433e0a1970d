// The filter list's window: moved by its top strip and resized by its corner, both kept
// inside the screen, its list scrolled within bounds, and its taps (close, the automatic
// mode's switch, "Xóa" on a record) as the hub turns them into edits and lines.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "automation/FilterWindow.h"
#include "automation/support/HubHarness.h"
#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"

namespace kvo::test {
namespace {

constexpr int SCREEN_W = 640, SCREEN_H = 360;

// Of the four flags, the first holds from press through drag and falls at release, the second is
// set on the press alone, and the last on the release alone. The third is set on the press and, at
// release, only when the gesture counts as a tap, which is what tells a tap from the end of a
// drag.
HubPointer pressAt(int x, int y) { return {x, y, true, true, true, false}; }
HubPointer dragTo(int x, int y) { return {x, y, true, false, false, false}; }
HubPointer releaseAt(int x, int y, bool click) { return {x, y, false, false, click, true}; }

// A press at (x, y), a drag to (tx, ty) and the release there.
FilterWindow::Outcome drag(FilterWindow& w, int x, int y, int tx, int ty, int records = 0) {
  // The window sees one pointer state per call, so a gesture needs the press first to fix where it
  // began. Release goes in with click false, and its outcome is the one returned.
  w.input(pressAt(x, y), SCREEN_W, SCREEN_H, records);
  w.input(dragTo(tx, ty), SCREEN_W, SCREEN_H, records);
  return w.input(releaseAt(tx, ty, false), SCREEN_W, SCREEN_H, records);
}
FilterWindow::Outcome tap(FilterWindow& w, int x, int y, int records = 0) {
  w.input(pressAt(x, y), SCREEN_W, SCREEN_H, records);
  return w.input(releaseAt(x, y, true), SCREEN_W, SCREEN_H, records);
}

FilterWindow placed() {
  FilterWindow w;
  w.place(SCREEN_W);
  return w;
}

// The window opens at (238, 15), 200 by 170, so its bottom right corner is at (438, 185). A press
// at (300, 20) lands in the top strip and (430, 180) in the corner. Dragging the corner by (40,
// 20) gives 240 by 190. Growth stops at the screen edge, 640 - 238 = 402 wide and 360 - 15 = 345
// high, and shrinking stops at 180 by 120.
TEST(FilterWindow, MovingAndResizingStayInsideTheScreen) {
  struct Case {
    const char* what;
    int fromX, fromY, toX, toY;  // from a point of the window
    int x, y, w, h;
  } cases[] = {
      {"moved by the title", 300, 20, 310, 40, 248, 35, 200, 170},
      {"past the right and bottom edges", 300, 20, 2000, 2000, SCREEN_W - 200, SCREEN_H - 170, 200, 170},
      {"past the left and top edges", 300, 20, -500, -500, 0, 0, 200, 170},
      {"grown by the corner", 430, 180, 470, 200, 238, 15, 240, 190},
      {"shrunk below the least size", 430, 180, 0, 0, 238, 15, 180, 120},
      {"grown past the screen", 430, 180, 3000, 3000, 238, 15, SCREEN_W - 238, SCREEN_H - 15},
      {"a drag in the middle of the list moves nothing", 300, 100, 500, 300, 238, 15, 200, 170},
  };
  for (const auto& c : cases) {
    FilterWindow w = placed();
    // Integer division: 640 / 3 is 213, and 25 more makes 238. The literal coordinates in the
    // table depend on this start.
    ASSERT_EQ(w.panelX, SCREEN_W / 3 + 25);
    const auto out = drag(w, c.fromX, c.fromY, c.toX, c.toY);
    EXPECT_EQ((std::vector<int>{w.panelX, w.panelY, w.panelW, w.panelH}), (std::vector<int>{c.x, c.y, c.w, c.h})) << c.what;
    EXPECT_TRUE(out.handled) << c.what;
    // In an outcome, remove is the index of a record, or negative when none was tapped.
    EXPECT_FALSE(out.close || out.flipAuto || out.remove >= 0) << c.what << ": a drag is no tap";
  }
}

TEST(FilterWindow, TheListScrollsWithinItsRecords) {
  FilterWindow w = placed();
  // The visible height of the list, which limits scrolling: the furthest scroll is the height of
  // all the rows less this.
  const int listH = w.panelH - FilterWindow::LIST_TOP - FilterWindow::LIST_BOTTOM_GAP;
  drag(w, 300, 150, 300, 100, 3);
  EXPECT_EQ(w.scrollY, 0) << "three records fit";
  drag(w, 300, 150, 300, -400, 12);
  EXPECT_EQ(w.scrollY, 12 * FilterWindow::ROW_H - listH) << "no further than the last record";
  drag(w, 300, 60, 300, 900, 12);
  EXPECT_EQ(w.scrollY, 0);
  drag(w, 300, 150, 300, -400, 12);
  // An idle pointer is enough: the scroll is clamped again from the record count passed in,
  // without a new drag.
  w.input({}, SCREEN_W, SCREEN_H, 2);
  EXPECT_EQ(w.scrollY, 0) << "records removed elsewhere pull the list back";
}

TEST(FilterWindow, TapsOnTheCloseBoxTheSwitchAndARecordsButton) {
  FilterWindow w = placed();
  const int x = w.panelX, y = w.panelY, right = x + w.panelW;
  EXPECT_TRUE(tap(w, right - 13, y + 12).close);
  // The switch is drawn below the window: y is 15 + 170 + 12 = 197 while the bottom edge is at
  // 185, so the window answers taps outside its own rectangle here.
  EXPECT_TRUE(tap(w, right - 40, y + w.panelH + 12).flipAuto) << "the switch under the corner";
  const int buttonX = right - 30;
  EXPECT_EQ(tap(w, buttonX, y + FilterWindow::LIST_TOP + 10, 3).remove, 0);
  EXPECT_EQ(tap(w, buttonX, y + FilterWindow::LIST_TOP + 2 * FilterWindow::ROW_H + 10, 3).remove, 2);
  EXPECT_EQ(tap(w, buttonX, y + FilterWindow::LIST_TOP + 2 * FilterWindow::ROW_H + 10, 2).remove, -1)
      << "below the last record";
  // Dragging up by two row heights leaves scrollY at two rows, so the first visible row is record
  // 2. The index returned counts from the top of the list, not of the view.
  drag(w, 300, 150, 300, 150 - 2 * FilterWindow::ROW_H, 12);
  EXPECT_EQ(tap(w, buttonX, y + FilterWindow::LIST_TOP + 10, 12).remove, 2) << "scrolled by two rows";
  const auto beside = tap(w, 10, 300);
  EXPECT_FALSE(beside.handled) << "a tap outside is the game's";
}

// Through the hub: the menu opens it, its taps edit the list and the switch with their lines,
// and the close box hides it with the list back at its top.
TEST(FilterWindow, TheHubsWindowEditsTheListAndTheAutomaticMode) {
  HubHarness h;
  ModFunc& mod = *h.mod;
  mod.listFilterItems = {{1, 10, "Đá vụn"}, {2, 11, "Lông thú"}, {3, 12, "Vỏ sò"}};
  mod.perform(ModFunc::A_FILTER_LIST);
  ASSERT_TRUE(mod.isShowFilterList);
  EXPECT_EQ(h.lastInfo(), "Đã mở danh sách lọc đồ");
  // A reference, so the tap positions below follow the window the hub really holds.
  const FilterWindow& w = mod.filterWindow;
  // The hub reads the host's pointer once per Update, so press and release need an Update each.
  // The pointer is cleared afterwards so that a later Update does not see the release again.
  auto tapHub = [&](int x, int y) {
    h.host.pointerNow = pressAt(x, y);
    mod.Update();
    h.host.pointerNow = releaseAt(x, y, true);
    mod.Update();
    h.host.pointerNow = {};
  };
  const int taken = h.host.pointerTaken;
  // Ten pixels into the second row, so index 1 goes and the records around it keep their order.
  tapHub(w.panelX + w.panelW - 30, w.panelY + FilterWindow::LIST_TOP + FilterWindow::ROW_H + 10);
  EXPECT_EQ(mod.listFilterItems, (std::vector<ItemAutoFilter>{{1, 10, "Đá vụn"}, {3, 12, "Vỏ sò"}}));
  EXPECT_EQ(h.lastInfo(), "Đã xóa vật phẩm khỏi danh sách lọc");
  EXPECT_GT(h.host.pointerTaken, taken) << "the game screen does not get the tap";
  tapHub(w.panelX + w.panelW - 40, w.panelY + w.panelH + 12);
  EXPECT_TRUE(mod.isAutoFilterItem);
  EXPECT_EQ(h.lastInfo(), "Đã bật auto lọc đồ");
  tapHub(w.panelX + w.panelW - 40, w.panelY + w.panelH + 12);
  EXPECT_FALSE(mod.isAutoFilterItem);
  EXPECT_EQ(h.lastInfo(), "Đã tắt auto lọc đồ");

  mGraphics g;
  mod.Paint(g);
  std::vector<std::string> texts;
  for (const auto& cmd : g.commands())
    if (const auto* s = std::get_if<DrawString>(&cmd)) texts.push_back(s->text);
  // "ID: 12" is the second number of the record left at the end, and "Auto: Tắt" shows the switch
  // as the last tap left it, off.
  for (const char* t : {"Danh sách vật phẩm lọc", "Đá vụn", "ID: 12", "Xóa", "Auto: Tắt", "X"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

  tapHub(w.panelX + w.panelW - 13, w.panelY + 12);
  EXPECT_FALSE(mod.isShowFilterList);
  EXPECT_EQ(w.scrollY, 0);
}

}  // namespace
}  // namespace kvo::test

// The interface texts and the engine key table.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "text/KeySlots.h"
#include "text/MyKeyMap.h"
#include "text/T1.h"
#include "text/mResources.h"

namespace kvo {
namespace {

TEST(Texts, EmptyUntilLoadedThenTheQuotedValues) {
  mResources r;
  EXPECT_TRUE(r.OK.empty());
  EXPECT_TRUE(r.maychutathoacmatsong.empty());
  EXPECT_TRUE(r.MENUGENDER.empty());
  r.loadLanguague(0);
  // The first half of each pair is a reference into r, so the loop compares the live fields, not
  // copies.
  const std::pair<const std::string&, const char*> quoted[] = {
      {r.OK, "OK"},
      {r.CANCEL, "Hủy"},
      {r.YES, "Có"},
      {r.NO, "Không"},
      {r.DELETE, "Xóa"},
      {r.PLEASEWAIT, "Xin chờ"},
      {r.zone, "Khu vực"},
      {r.confirmChangeServer, "Bạn có muốn đổi máy chủ khác không?"},
      {r.chooseDefaultsv, "Chọn máy chủ mặc định"},
      {r.maychutathoacmatsong, "Máy chủ tắt hoặc mất sóng"},
      {r.pls_restart_game_error, "Có lỗi xảy ra, xin vui lòng khởi động lại game."},
      {r.plsRestartGame, "Xin khởi động lại game để cập nhật dữ liệu"},
      {r.deletaDataNote,
       "Bạn cần xóa trong trường hợp có lỗi tải dữ liệu. Khi xóa xong, bạn phải tải lại toàn bộ "
       "để có thể chơi."},
      {r.do_accept, "Nhấn # để đồng ý ("},
      {r.do_accept_qwerty, "Nhấn Y để đồng ý ("},
      {r.huy, "Hủy"},
      {r.phone, "Tài khoản"},
      {r.password, "Mật khẩu"},
      {r.faster, "Tăng tốc"},
      {r.fasterQuestion, "Bạn có đến tương lai ngay bây giờ với giá 1 ngọc không ?"},
      {r.chat_player, "Chat player"},
      {r.quayso, "Chức Năng MOD"},
  };
  for (const auto& [value, expected] : quoted) EXPECT_EQ(value, expected);
  EXPECT_EQ(r.language, 0);
}

TEST(Texts, TheThreeComputedEntries) {
  mResources r;
  T1::load(r, {.linkWeb = "https://vi.du", .strModFunc = "Hub", .clientType = 4});
  // The link is placed last inside a parenthesis, hence the closing one after it.
  EXPECT_TRUE(r.goToWebForPassword.ends_with("https://vi.du)"));
  EXPECT_EQ(r.quayso, "Hub");
  // The same name feeds two places: the quayso text and the second settings entry.
  EXPECT_EQ(r.MENUSETTING.at(1), "Hub");
  // A copy, since the next load overwrites r. It holds the menu for clientType 4, which the one
  // for 7 must differ from while still having three entries.
  const auto usual = r.MENUGENDER;
  T1::load(r, {.linkWeb = "", .strModFunc = "Hub", .clientType = 7});
  ASSERT_EQ(r.MENUGENDER.size(), 3u);
  EXPECT_NE(r.MENUGENDER, usual);
}

TEST(KeyMap, EngineKeysToClientCodes) {
  // Letters, digits and the listed punctuation keep their character code, except the equals key,
  // which gets -25. The arrows and other control keys get negative codes, though Escape stays 27.
  // Keys without a mapping give 0, as F4 and capital 'A' do.
  const std::pair<int32_t, int32_t> cases[] = {
      {SDLK_a, 97},       {SDLK_z, 122},      {SDLK_0, 48},      {SDLK_9, 57},
      {SDLK_SPACE, 32},   {SDLK_COMMA, 44},   {SDLK_MINUS, 45},  {SDLK_PERIOD, 46},
      {SDLK_AT, 64},      {SDLK_UP, -1},      {SDLK_DOWN, -2},   {SDLK_LEFT, -3},
      {SDLK_RIGHT, -4},   {SDLK_RETURN, -5},  {SDLK_KP_ENTER, -5}, {SDLK_BACKSPACE, -8},
      {SDLK_F1, -21},     {SDLK_F2, -22},     {SDLK_F3, -23},    {SDLK_EQUALS, -25},
      {SDLK_TAB, -26},    {SDLK_F4, 0},       {SDLK_ESCAPE, 27}, {SDLK_KP_5, 0},
      {'A', 0},           {-1, 0},
  };
  for (const auto& [engineKey, code] : cases) EXPECT_EQ(MyKeyMap::map(engineKey), code) << engineKey;
}

TEST(KeySlots, CodesToSlotsAndReleaseRules) {
  // Copied into a vector so that the result compares with a plain list, whatever type the slots
  // come in.
  auto slots = [](int32_t code) {
    auto s = slotsOfKeyCode(code);
    return std::vector<int>(s.begin(), s.end());
  };
  EXPECT_EQ(slots('7'), std::vector<int>{7});
  // -5 is what MyKeyMap gives for Return; the line feed, 10, fills the same two slots. The extra
  // parentheses keep the macro from splitting at the comma.
  EXPECT_EQ(slots(-5), (std::vector<int>{15, 25}));
  EXPECT_EQ(slots(10), (std::vector<int>{15, 25}));
  EXPECT_EQ(slots(-38), std::vector<int>{21});
  EXPECT_EQ(slots('q'), std::vector<int>{17});
  EXPECT_TRUE(slots('w').empty());
  // -23 and -25 are the codes of F3 and the equals key: mapped, yet without a slot.
  EXPECT_TRUE(slots(-23).empty());
  EXPECT_TRUE(slots(-25).empty());
  // Slot 21, reached by code -38, is among those whose release sets no flag, while both slots of
  // Return do set it.
  for (int slot : {14, 16, 21, 22, 23, 24}) EXPECT_FALSE(releaseSetsReleasedFlag(slot)) << slot;
  for (int slot : {0, 11, 12, 13, 15, 17, 25}) EXPECT_TRUE(releaseSetsReleasedFlag(slot)) << slot;
}

}  // namespace
}  // namespace kvo

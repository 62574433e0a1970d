/*
 * Drives the settings pages from one table, in which a row ties a caption to a bool of the hub,
 * its message, its record and its side effect. settingRows lists a page for display and
 * selectSetting takes a row number back; both go through rowsOf, so their numbering agrees as long
 * as ModNotLogo has not changed in between. A selection flips the bool, stores it if the row has a
 * record, runs the side effect and then speaks.
 */
#include "automation/ModFunc.h"
// The hub's settings tab: four pages of switches, each row flipping its switch, storing it
// where it is kept and telling the player.
#include "storage/RecordNames.h"

namespace kvo {

namespace {

namespace rec = RecordNames;

// FrameRate, StartPhaLe and FreshAutoLogin act after the flip; TouchOnly is a condition checked
// before it.
enum class Also { Nothing, FrameRate, StartPhaLe, FreshAutoLogin, TouchOnly };

struct SettingDef {
  int32_t page;
  const char* caption;
  // A pointer to member, so the table is shared and the value is read or flipped on whichever hub
  // is at hand.
  bool ModFunc::*field;
  const char* message;  // after "Đã bật"/"Đã tắt"; null: the row says its own
  std::string_view record;  // empty: not stored
  Also also = Also::Nothing;
  const char* refusedOnPc = nullptr;
};

// The order within a page is the order of its row numbers. A TouchOnly row needs refusedOnPc,
// since selectSetting passes it to say without a null check.
const SettingDef SETTINGS[] = {
    {1, "FPS Cao", &ModFunc::isHighFps, " FPS cao", {}, Also::FrameRate},
    {1, "Cập Nhật Khu", &ModFunc::isUpdateZones, " cập nhật khu vực", {}},
    {1, "Nhân Vật Trong Khu", &ModFunc::showCharsInMap, " hiển thị người chơi trong bản đồ", {}},
    {1, "Thông Tin Bản Thân", &ModFunc::showInfoMe, " hiển thị thông tin bản thân", {}},
    {1, "Hiện Nút Trợ Năng", &ModFunc::isShowButton, " hiển thị nút", {}, Also::TouchOnly,
     "Hiển thị nút không hỗ trợ trên PC"},
    {2, "Tự Động Pha Lê Hóa", &ModFunc::isAutoPhaLe, " tự động pha lê", {}, Also::StartPhaLe},
    {2, "Tự Động VQMM", &ModFunc::isAutoVQMM, " tự động vòng quay may mắn", {}},
    {2, "Tự Động Hồi Sinh", &ModFunc::autoWakeUp, " Auto Hồi Sinh", rec::autoWakeUp},
    {2, "Tự Động Đăng Nhập", &ModFunc::isAutoLogin, " tự động đăng nhập", {}, Also::FreshAutoLogin},
    {3, "Ẩn / hiện Logo", &ModFunc::isLogo, " logo", rec::logo},
    {3, "Logo động", &ModFunc::isLogoGif, " logo động", rec::logoGif},
    {3, "Ẩn Player", &ModFunc::AnPlayer, " ẩn người chơi", rec::anplayer},
    {3, "Hiện ID Item/NPC", &ModFunc::isShowID, " hiển thị ID", rec::showid},
    {3, "Hiện Hành Trang Lưới", &ModFunc::isInventory, " hành trang lưới", rec::inventory},
    {3, "Hiệu Ứng Hành Trang", &ModFunc::isEffectInven, " hiệu ứng túi đồ", rec::effectinven},
    {4, "Tắt Intro", &ModFunc::isIntroOff, " intro", rec::IntroOff},
    {4, "Giảm Dung Lượng", &ModFunc::GiamDungLuong, " giảm dung lượng", rec::background},
    {4, "Chỉnh sửa nút", &ModFunc::isEditButton, " chỉnh sửa nút", rec::editbutton, Also::TouchOnly,
     "Chỉnh sửa nút không hỗ trợ trên PC"},
    {4, "Lọc đồ", &ModFunc::isFilterItem, " chế độ lọc đồ", {}},
    {4, "Gõ Tiếng Việt", &ModFunc::isVietnamese, nullptr, rec::vietnamese, Also::TouchOnly,
     "Gõ Tiếng Việt không hỗ trợ trên PC"},
};

// The rows of a page as they are shown: the logo rows are absent while the logos are hidden.
std::vector<const SettingDef*> rowsOf(const ModFunc& hub, int32_t page) {
  std::vector<const SettingDef*> rows;
  for (const SettingDef& s : SETTINGS) {
    if (s.page != page) continue;
    // Leaving rows out shifts the numbers: on page 3, row 0 is the logo switch normally, but "Ẩn
    // Player" when ModNotLogo is set.
    if ((s.field == &ModFunc::isLogo || s.field == &ModFunc::isLogoGif) && hub.ModNotLogo) continue;
    rows.push_back(&s);
  }
  return rows;
}

}  // namespace

std::vector<ModFunc::SettingRow> ModFunc::settingRows(int32_t page) const {
  std::vector<SettingRow> out;
  for (const SettingDef* s : rowsOf(*this, page)) out.push_back({page, s->caption, this->*s->field});
  return out;
}

void ModFunc::selectSetting(int32_t page, int32_t row) {
  const auto rows = rowsOf(*this, page);
  // An unknown page has no rows, so any row number on it is refused here.
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return;
  const SettingDef& s = *rows[static_cast<size_t>(row)];
  // Refused before the flip, so neither the switch nor its record changes.
  if (s.also == Also::TouchOnly && p_.host.isPC()) {
    say(s.refusedOnPc);
    return;
  }
  bool& value = this->*s.field;
  value = !value;
  if (!s.record.empty()) storeSwitch(s.record, value);
  switch (s.also) {
    case Also::FrameRate: ChangeFPSTarget(); break;
    case Also::StartPhaLe:
      // The switch is already set when the work starts; turning it off starts nothing.
      if (value) AutoPhaLe();
      break;
    case Also::FreshAutoLogin:
      // Back to default values, so that a wait left by an earlier login attempt does not carry
      // over.
      if (value) autoLogin = {};
      break;
    default: break;
  }
  // The other branch names the Vietnamese typing row outright, so a second row with a null message
  // would be announced under that name.
  if (s.message) {
    say(std::string("Đã ") + (value ? "bật" : "tắt") + s.message);
  } else {
    say(std::string("Gõ Tiếng Việt: ") + (value ? "Bật" : "Tắt"));
  }
}

}  // namespace kvo

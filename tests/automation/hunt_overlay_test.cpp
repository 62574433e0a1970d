// The hunting overlay's lines for the switches a player may have on, and when it is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/HuntOverlay.h"

namespace kvo {
namespace {

using Lines = std::vector<std::string>;

// Compares the overlay's exact lines, in order, with a table of settings. Each case starts from
// default HuntSettings and changes some fields through its function, so the expected lines also
// fix what the defaults produce. The same view supplies the names, the go-back point and the
// target.
TEST(HuntOverlay, LinesOfTheSwitchesThatAreOn) {
  struct Case {
    const char* what;
    void (*set)(HuntSettings&);
    bool isGoBack;
    std::string target;
    Lines lines;
  } cases[] = {
      {"two kinds listed, the defaults of the rest", [](HuntSettings& s) { s.tanSat = true; s.TypeMobsTanSat = {1, 7}; }, false, "",
       {"Tàn sát: Ốc sên đá, #7", "Nhặt đồ: tất cả", "Vượt địa hình · Dịch chuyển"}},
      {"nothing listed: every monster", [](HuntSettings& s) { s.tanSat = true; }, false, "Ốc sên đá [10/260]",
       {"Tàn sát: mọi quái", "Nhặt đồ: tất cả", "Vượt địa hình · Dịch chuyển", "Mục tiêu: Ốc sên đá [10/260]"}},
      {"players, listed pick-up from afar, no terrain aids",
       [](HuntSettings& s) {
         // With both terrain aids off their line disappears altogether, while pick-up keeps its
         // line even when it is off, as the next case shows.
         s.tsPlayer = true;
         s.IsPickItemsAll = false;
         s.IsPickItemsDis = true;
         s.vuotDiaHinh = s.telePem = false;
         s.neSieuQuai = true;
       },
       false, "", {"Tàn sát người: Bật", "Nhặt đồ: theo danh sách, nhặt xa", "Né siêu quái"}},
      {"only the go-back point, pick-up off",
       [](HuntSettings& s) {
         s.IsAutoPickItems = false;
         s.vuotDiaHinh = s.telePem = false;
       },
       true, "", {"Nhặt đồ: tắt", "Goback: Đồi Mây Trắng khu 3 (120, 288)"}},
  };
  for (const auto& c : cases) {
    HuntSettings s;
    c.set(s);
    // The name lookup knows id 1 only, so kind 7 of the first case shows as "#7". Zone 3 and the
    // point (120, 288) are passed every time but printed only with the go-back on.
    const HuntOverlayView view{s, c.isGoBack, "Đồi Mây Trắng", 3, 120, 288,
                               [](int32_t id) { return id == 1 ? std::string("Ốc sên đá") : "#" + std::to_string(id); },
                               c.target};
    EXPECT_EQ(HuntOverlay::lines(view), c.lines) << c.what;
    EXPECT_TRUE(HuntOverlay::shown(s, c.isGoBack)) << c.what;
  }
  EXPECT_FALSE(HuntOverlay::shown(HuntSettings{}, false)) << "pick-up alone draws nothing";
}

}  // namespace
}  // namespace kvo

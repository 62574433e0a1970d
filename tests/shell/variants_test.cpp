// Two variants in one process: the switch button, what the hidden one still does, and
// what keeps them apart.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/FeatureRegistry.h"
#include "shell/CanvasLayer.h"
#include "shell/GameCanvas.h"
#include "shell/Management.h"
#include "shell/support/ShellFixture.h"
#include "shell/support/TestScreens.h"
#include "storage/Rms.h"

namespace kvo::test {
namespace {

// Runs the shell with a first variant already up, then opens and leaves a second one through the
// on-screen button. The tests compare step and paint counters, recorded keys, stored records and
// the state dump to see which variant is in front and what the other still does. The first tap on
// the button creates the second variant, which then needs some frames before it runs, so a test
// that relies on it waits with runUntilUp first. Later taps only change which of the two is in
// front.
class Variants : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    start();
    runUntilUp();
  }
  // The point is taken from the variant's own canvas and given in canvas units, not window pixels.
  void tapSwitchButton(Main& m) {
    const GameCanvas& c = m.gameCanvas();
    tap(c.xC - 20, c.yC + 16);
  }
  using ShellFixture::runUntilUp;
  // Gives the variant up to 20 rounds of frames to come up, then one more so that it has settled.
  // A failed ASSERT leaves only this helper, not the test that called it.
  void runUntilUp(Main& m) {
    for (int i = 0; i < 20 && !m.isRun; ++i) frames();
    ASSERT_TRUE(m.isRun);
    frames();
  }
};

TEST_F(Variants, FirstSwitchCreatesVariantTwoAndSecondBringsVariantOneBack) {
  ASSERT_EQ(v2(), nullptr);
  tapSwitchButton(v1());
  ASSERT_NE(v2(), nullptr);
  EXPECT_EQ(app->management().tab, TabType::Tab2);
  // The second scene is loaded beside the first, which stays in the list.
  EXPECT_EQ(engine->loadedScenes(), (std::vector<std::string>{"KVOL", "KVOL1"}));
  runUntilUp(*v2());

  // The counters are read only once variant 2 is up, so its start-up frames do not disturb the
  // exact differences below.
  const int v1Steps = v1().updateCount, v1Paints = v1().paintCount;
  const int v2Paints = v2()->paintCount;
  frames(20);
  EXPECT_EQ(v1().updateCount, v1Steps + 20) << "the hidden variant keeps stepping";
  EXPECT_EQ(v1().paintCount, v1Paints) << "the hidden variant draws nothing";
  EXPECT_EQ(v2()->paintCount, v2Paints + 20);

  // Kept to compare addresses later: the same pointer after switching back proves that the variant
  // was not built anew.
  Main* second = v2();
  tapSwitchButton(*v2());
  EXPECT_EQ(app->management().tab, TabType::Tab1);
  EXPECT_EQ(v2(), second) << "nothing new is created";
  EXPECT_EQ(engine->loadedScenes().size(), 2u);
  // Read after the switch, so that only the three frames that follow are counted.
  const int v1PaintsBack = v1().paintCount;
  frames(3);
  EXPECT_EQ(v1().paintCount, v1PaintsBack + 3);

  tapSwitchButton(v1());  // a later switch to variant 2 loads nothing either
  EXPECT_EQ(engine->loadedScenes().size(), 2u);
  EXPECT_EQ(app->management().tab, TabType::Tab2);
}

TEST_F(Variants, OnlyTheFrontVariantReadsInput) {
  tapSwitchButton(v1());
  runUntilUp(*v2());
  // Each variant gets a recording screen of its own as the current one. A key read by the wrong
  // variant would therefore show up in its list.
  RecordingScreen hidden(v1()), front(*v2());
  hidden.switchToMe();
  front.switchToMe();
  key(SDLK_k);
  EXPECT_TRUE(hidden.keys.empty());
  EXPECT_EQ(front.keys, std::vector<int>{'k'});
  tap(100, 100);
  EXPECT_FALSE(v1().gameCanvas().isPointerJustRelease || v1().gameCanvas().isPointerDown);
  EXPECT_EQ(v2()->gameCanvas().px, 100);
}

TEST_F(Variants, VariantsKeepTheirOwnRecordsScreensAndDialogs) {
  tapSwitchButton(v1());
  runUntilUp(*v2());
  v1().rms().saveRMSInt("svselect", 3);
  EXPECT_EQ(v1().rms().loadRMSInt("svselect"), 3);
  // -1 is what an absent record reads as, so the 3 saved under the same name did not reach variant
  // 2.
  EXPECT_EQ(v2()->rms().loadRMSInt("svselect"), -1);
  v1().gameCanvas().startOKDlg("một");
  EXPECT_EQ(v2()->gameCanvas().currentDialog, nullptr);
  EXPECT_NE(v1().gameCanvas().currentScreen, v2()->gameCanvas().currentScreen);
}

TEST_F(Variants, SwitchButtonIsNeitherDrawnNorTappableUnderThePanel) {
  FakeLayer panel;
  panel.shown = true;
  v1().gameCanvas().panel = &panel;
  frames();
  const auto drawn = drawnStrings(v1());
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Đổi"), 0);
  // The tap lands where the button would be, yet no second variant may appear while the panel is
  // shown.
  tapSwitchButton(v1());
  EXPECT_EQ(v2(), nullptr);
  // The canvas holds a plain pointer to a local object, so it is cleared before the panel goes out
  // of scope.
  v1().gameCanvas().panel = nullptr;
  frames();
  const auto again = drawnStrings(v1());
  EXPECT_EQ(std::count(again.begin(), again.end(), "Tab 2"), 1);
}

TEST_F(Variants, ADraggedPressDoesNotSwitch) {
  const GameCanvas& c = v1().gameCanvas();
  // Raw pointer events are in window pixels, so canvas positions are multiplied by the zoom.
  const float zoom = static_cast<float>(v1().g().zoomLevel);
  const float x = (c.xC - 20) * zoom, y = (c.yC + 16) * zoom;
  inject(RawInput::pointer(RawInput::Kind::PointerDown, x, y));
  // The pointer moves 12 canvas units away and comes back before the release. Press and release
  // are both on the button, so only the movement in between can rule out the switch.
  inject(RawInput::pointer(RawInput::Kind::PointerMove, x + 12 * zoom, y));
  inject(RawInput::pointer(RawInput::Kind::PointerMove, x, y));
  inject(RawInput::pointer(RawInput::Kind::PointerUp, x, y));
  frames(2);
  EXPECT_EQ(v2(), nullptr);
  EXPECT_EQ(app->management().tab, TabType::Tab1);
}

TEST_F(Variants, StateDumpShowsEachLoadedVariant) {
  tapSwitchButton(v1());
  runUntilUp(*v2());
  // A feature of a variant adds its part to that variant's object.
  struct Extra final : Feature {
    std::string_view name() const override { return "Extra"; }
    void dumpState(nlohmann::json& out) const override { out["extra"] = "mine"; }
  };
  v2()->addFeature(std::make_unique<Extra>());
  nlohmann::json state;
  app->dumpState(state);
  ASSERT_EQ(state["variants"].size(), 2u);
  const auto& a = state["variants"][0];
  const auto& b = state["variants"][1];
  EXPECT_EQ(a["tab"], "Tab1");
  EXPECT_EQ(a["front"], false);
  EXPECT_EQ(b["tab"], "Tab2");
  EXPECT_EQ(b["front"], true);
  EXPECT_EQ(b["screen"], "SplashScr");
  EXPECT_EQ(a["zoom"], 2);
  // The 1024 by 600 window at zoom 2 gives a canvas of 512 by 300.
  EXPECT_EQ(a["canvas"]["width"], 512);
  EXPECT_EQ(a["canvas"]["height"], 300);
  EXPECT_EQ(a["updateCount"], v1().updateCount);
  EXPECT_EQ(a["paintCount"], v1().paintCount);
  EXPECT_EQ(a["fixedSteps"], v1().count);
  EXPECT_EQ(b["extra"], "mine");
  EXPECT_FALSE(a.contains("extra"));
  EXPECT_TRUE(a.contains("voice")) << "voice chat serves variant 1";
  EXPECT_FALSE(b.contains("voice"));
}

}  // namespace
}  // namespace kvo::test

// The input-script format and its playback into the engine.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/InputScript.h"
#include "platform/support/HeadlessFixture.h"

namespace kvo::test {
namespace {

using Kind = RawInput::Kind;

// Fifteen script lines are parsed together and the events checked by index. The order follows the
// step, not the line: the tap written third has step 30 and lands at index 4, behind the key
// events of steps 5, 7 and 8. A line added to the script shifts the indices after it.
TEST(InputScriptTest, EachEventKindExpandsToTimedInput) {
  std::string error;
  auto script = InputScript::parse(
      "# a comment\n"
      "\n"
      "  30 tap 10 20   \r\n"
      "5 key Return\n"
      "7 keydown shift\n"
      "8 keyup Left Shift\n"
      "40 drag 0 0 30 60 3\n"
      "50 text \"Xin chào \\\"bạn\\\"\\n\"\n"
      "60 tab 2\n"
      "61 tap 100px 50px\n"
      "70 keydown -\n"
      "80 blur\n"
      "90 finger 1 down 10 20\n"
      "91 finger 1 move 12 20\n"
      "92 finger 1 up\n",
      &error);
  ASSERT_TRUE(script) << error;
  const auto& e = script->events();
  ASSERT_EQ(e.size(), 20u);
  EXPECT_EQ(e[15].input.keyCode, SDLK_MINUS);
  EXPECT_EQ(e[16].input.kind, Kind::FocusLost);
  EXPECT_EQ(e[17].input.kind, Kind::FingerDown);
  EXPECT_EQ(e[17].input.finger, 1);
  EXPECT_FLOAT_EQ(e[18].input.x, 12);
  EXPECT_EQ(e[19].input.kind, Kind::FingerUp);
  // An up line carries no coordinates and NaN marks that. NaN is unequal even to itself, so an
  // equality check could not pass here.
  EXPECT_TRUE(std::isnan(e[19].input.x)) << "lifted where it was";
  // Sorted by step, file order kept within a step.
  EXPECT_EQ(e[0].step, 5);
  EXPECT_EQ(e[0].input.kind, Kind::KeyDown);
  EXPECT_EQ(e[0].input.keyCode, SDLK_RETURN);
  EXPECT_EQ(e[1].input.kind, Kind::KeyUp);
  EXPECT_EQ(e[2].input.keyCode, SDLK_LSHIFT);
  EXPECT_EQ(e[3].input.kind, Kind::KeyUp);
  // Lines count from 1 and include the comment and the blank line, which makes the keyup line
  // number 6.
  EXPECT_EQ(e[3].line, 6);
  EXPECT_EQ(e[4].step, 30);
  EXPECT_EQ(e[4].input.kind, Kind::PointerDown);
  EXPECT_EQ(e[5].step, 31);
  EXPECT_EQ(e[5].input.kind, Kind::PointerUp);
  // drag: press at 40, moves at 41..43 ending on the end point, release at 44.
  EXPECT_EQ(e[6].step, 40);
  EXPECT_EQ(e[7].step, 41);
  // The three moves divide the way evenly, so the first is a third along: 30 / 3 = 10 and 60 / 3 =
  // 20.
  EXPECT_FLOAT_EQ(e[7].input.x, 10);
  EXPECT_FLOAT_EQ(e[7].input.y, 20);
  EXPECT_EQ(e[9].step, 43);
  EXPECT_FLOAT_EQ(e[9].input.y, 60);
  EXPECT_EQ(e[10].step, 44);
  EXPECT_EQ(e[10].input.kind, Kind::PointerUp);
  EXPECT_EQ(e[11].input.text, "Xin chào \"bạn\"\n");
  EXPECT_EQ(e[12].kind, ScriptEvent::Kind::Tab);
  EXPECT_EQ(e[12].tab, 2);
  EXPECT_TRUE(e[13].pixels);
  EXPECT_FALSE(e[4].pixels);
}

TEST(InputScriptTest, TrailingCommentsEndALineButNotTheTextInQuotes) {
  std::string error;
  auto script = InputScript::parse(
      "10 tap 1 2   # the \"play\" button\n"
      "20 text \"a # b\"  # a name with a hash\n"
      "30 key F#\n",
      &error);
  ASSERT_FALSE(script);  // '#' glued to a word is not a comment
  // rfind from position 0 can match only at the start, so this tests a prefix and the message may
  // go on after the name.
  EXPECT_EQ(error.rfind("line 3: unknown key name 'F#'", 0), 0u) << error;
  script = InputScript::parse("10 tap 1 2   # the \"play\" button\n20 text \"a # b\"  # tail\n", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->events().size(), 3u);
  EXPECT_EQ(script->events()[2].input.text, "a # b");
}

// Each row pairs a script with the start of the message it must give. Several rows sit one past a
// limit: finger 10 where 9 is the last, 1025 bytes of text where 1024 fit, tab 3 where 2 is the
// last.
TEST(InputScriptTest, BadLinesAreReportedWithTheirLineNumber) {
  const std::pair<std::string, std::string> cases[] = {
      {"tap 1 2", "line 1: the step must be a whole number"},
      {"0 tap 1 2", "line 1: the step must be"},
      {"# ok\n10 tap 1", "line 2: bad coordinate ''"},
      {"10 tap 1 2 3", "line 1: unexpected '3'"},
      {"10 tap 1px 2", "line 1: mix of px"},
      {"10 tap nan 2", "line 1: bad coordinate 'nan'"},
      {"10 tap 1e9 2", "line 1: bad coordinate"},
      {"10 drag 1 2 3 4 0", "line 1: STEPS must be a whole number from 1 to 1000"},
      {"10 key", "line 1: key name missing"},
      {"10 key NoSuchKey", "line 1: unknown key name 'NoSuchKey'"},
      {"10 finger 10 down 1 2", "line 1: the finger must be a whole number from 0 to 9"},
      {"10 finger 1 press 1 2", "line 1: a finger goes down, moves or goes up, not 'press'"},
      {"10 finger 1 down 1", "line 1: bad coordinate ''"},
      {"10 text hello", "line 1: text must be written in double quotes"},
      {"10 text \"a\"b\"", "line 1: unescaped quote"},
      {"10 text \"a\\q\"", "line 1: unknown escape"},
      {"10 text \"" + std::string(1025, 'x') + "\"", "line 1: text longer than 1024 bytes"},
      {"10 tab 3", "line 1: the variant must be a whole number from 1 to 2"},
      {"\n\n10 jump", "line 3: unknown event 'jump'"},
      {"10", "line 1: event missing"},
      {"10 tap 1 " + std::string(5000, '2'), "line 1: line longer than 4096 bytes"},
      {std::string("10 tap 1 2\0", 11), "line 1: NUL byte"},
      {"99999999999 tap 1 2", "line 1: the step must be"},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::parse(text, &error)) << text;
    EXPECT_EQ(error.rfind(expected, 0), 0u) << "got: " << error;
  }
}

TEST(InputScriptTest, AMissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(InputScript::load("/nonexistent/kvo.script", &error));
  EXPECT_NE(error.find("/nonexistent/kvo.script"), std::string::npos);
}

class ScriptPlayback : public HeadlessFixture {};

// Each frame() call moves the clock by one fixed step, so the four calls play steps 1 to 4. A
// repaint follows the input of a frame and takes an index too: press 1, repaint 2, release 3,
// repaint 4, second press 5.
TEST_F(ScriptPlayback, EventsArriveInTheFrameOfTheirStepScaledByTheZoom) {
  auto script = InputScript::parse("2 tap 10 20\n3 tab 2\n4 tap 7px 9px\n", nullptr);
  ASSERT_TRUE(script);
  std::vector<int> tabs;
  // The player calls both functions while frames run, so tabs must stay alive until the last one.
  // The first returns the zoom, which turns the scripted 10, 20 into 20, 40 pixels.
  ScriptPlayer player(std::move(*script), [] { return 2; }, [&](int v) { tabs.push_back(v); });
  player.attach(*engine);
  auto& obj = loadRecordingScene("S");
  frame();  // step 1
  EXPECT_TRUE(obj.events.size() == 1);  // repaint only
  frame();  // step 2: the press
  ASSERT_EQ(obj.events.size(), 3u);
  EXPECT_EQ(obj.events[1].type, GuiEventType::MouseDown);
  EXPECT_FLOAT_EQ(obj.events[1].x, 20);
  EXPECT_FLOAT_EQ(obj.events[1].y, 200 - 40);  // from the bottom of the 200-pixel screen
  frame();  // step 3: release, tab switch
  EXPECT_EQ(obj.events[3].type, GuiEventType::MouseUp);
  EXPECT_EQ(tabs, std::vector<int>{2});
  frame();  // step 4: pixel coordinates are not scaled
  EXPECT_FLOAT_EQ(obj.events[5].x, 7);
  EXPECT_FLOAT_EQ(obj.events[5].y, 191);
}

}  // namespace
}  // namespace kvo::test

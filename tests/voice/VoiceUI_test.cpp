// The voice HUD and its settings panel over the in-memory voice service: where the icons sit,
// what the status word says, what the toggles do in and out of a room, the permission flow
// with its fallback, and the panel's rows, scrolling, taps and volume slider.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/FontLibrary.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "voice/IMicPermission.h"
#include "voice/IVoiceScreen.h"
#include "voice/VoiceChat.h"
#include "voice/VoiceConst.h"
#include "voice/VoiceFeature.h"
#include "voice/platform/MemoryVoicePlatform.h"
#include "voice/audio/AudioEngine.h"
#include "voice/support/FakeVoiceMedia.h"
#include "voice/support/UnpluggableAudioHost.h"
#include "voice/support/VoiceTestGame.h"
#include "wire/messages/Voice.h"

namespace kvo {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using RowKind = VoiceUI::RowKind;

// A screen of plain values that a test can change between steps. loadImage finds no picture, so
// the HUD paints coloured squares whose exact position and colour the tests can look for.
struct FakeScreen : IVoiceScreen {
  int w = 512, h = 300;
  PointerState p;
  bool offline = false;
  std::unique_ptr<FontLibrary> fonts = FontLibrary::open();

  int canvasWidth() const override { return w; }
  int canvasHeight() const override { return h; }
  std::optional<Image> loadImage(const std::string&) override { return std::nullopt; }
  FontLibrary& fontLibrary() override { return *fonts; }
  PointerState pointer() const override { return p; }
  void clearAllPointerEvents() override { p = {}; }
  bool isOfflineMap() const override { return offline; }
  bool dialogOpen() const override { return false; }
  bool chatOpen() const override { return false; }
};

// request() only counts and keeps the callback, so the test decides when the player answers, or
// that he never does. The granted flag is separate: it can change without the callback having run,
// as when the right is given in the system settings.
struct FakePermission : IMicPermission {
  bool granted = true, focus = true;
  int requests = 0;
  std::function<void(bool)> answer;
  bool isGranted() const override { return granted; }
  void request(std::function<void(bool)> a) override {
    ++requests;
    answer = std::move(a);
  }
  bool hasFocus() const override { return focus; }
};

// Knows no position, neither the player's own nor that of others, so the voice chat runs here
// without map data.
struct EmptyMap : VoiceMixer::Map {
  std::optional<MapPosition> ownPosition() const override { return std::nullopt; }
  std::optional<MapPosition> positionOf(int32_t) const override { return std::nullopt; }
};

class VoiceUITest : public ::testing::Test {
 protected:
  VoiceUITest() {
    std::string pattern = std::filesystem::temp_directory_path() / "kvo-voiceui-XXXXXX";
    dir = ::mkdtemp(pattern.data());
    // The clock is set for the whole process, not for this object. The destructor has to reset it,
    // or later tests would call a lambda whose fixture is gone.
    mSystem::setClock([this] { return clock; });
    service.setRoomTokens("m1z0", {"tok"});
    media.inputs = {{true, "built-in", "Built-in"}, {false, "usb", "USB"}};
    media.outputs = {{true, "speakers", "Speakers"}};
  }
  ~VoiceUITest() override {
    mSystem::setClock(nullptr);
    std::filesystem::remove_all(dir);
  }

  // Moves the clock first and then updates by the same step, so code that reads the time and code
  // that adds up dt agree. The default step is 20 ms: 50 frames make one second.
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) {
      clock += static_cast<int64_t>(dt * 1000);
      chat.bootstrap().update(dt);
    }
  }
  void signIn() {
    chat.bootstrap().auth().Startup();
    // 400 ms of frames, because the sign-in completes step by step inside the updates.
    frames(20);
    ASSERT_TRUE(chat.bootstrap().auth().Ready());
  }
  // Signs in, then plays the game server's part by handing in a grant for the room and token the
  // voice service knows. What was sent on the way is cleared, so a test sees only the messages its
  // own actions cause.
  void joinRoom() {
    signIn();
    myWriter w;
    // The type byte comes first and the message body after it; command 115 carries all the voice
    // messages and this byte tells them apart.
    w.writeByte(VoiceConst::S_JOIN_OK);
    messages::VoiceJoinOk{"m1z0", voice::MemoryVoiceService::kBaseUrl, "tok", false}.write(w);
    Message msg(VoiceConst::CMD, w.getData().value_or(ByteArray{}));
    chat.bootstrap().net().onServerVoice(msg);
    frames(5);
    ASSERT_TRUE(chat.bootstrap().room().inRoom());
    game.sent.clear();
  }
  size_t sent(int8_t type) const {
    size_t n = 0;
    for (auto t : game.sentTypes()) n += t == type;
    return n;
  }
  // Searches from the newest message back and gives the first byte of the latest microphone
  // report, or -1 when none was sent since the list was last cleared.
  int8_t lastMicState() const {
    for (auto it = game.sent.rbegin(); it != game.sent.rend(); ++it) {
      if (it->type == VoiceConst::T_MIC_STATE) return static_cast<int8_t>(it->fields.at(0));
    }
    return -1;
  }

  // The pointer as one step sees it, handed to the game screen's touch handling.
  bool touch(PointerState p) {
    screen.p = p;
    return ui().handleTouch();
  }
  // The four flags are, in order: down, pressed in this step, released in this step, and released
  // as a click. hold() keeps only the first, which is how a finger moves between press and
  // release.
  void press(int x, int y) { touch({true, true, false, false, x, y}); }
  void hold(int x, int y) { touch({true, false, false, false, x, y}); }
  // Pass false for click when the release ends a swipe and is not a tap.
  void release(int x, int y, bool click = true) { touch({false, false, true, click, x, y}); }
  void tap(int x, int y) {
    press(x, y);
    release(x, y);
  }

  // Paints into a fresh recorder and keeps just the strings, so the tests can check words without
  // knowing where they are drawn.
  std::vector<std::string> paintedTexts() {
    mGraphics g;
    ui().paint(g);
    std::vector<std::string> texts;
    for (const auto& c : g.commands()) {
      if (const auto* s = std::get_if<DrawString>(&c)) texts.push_back(s->text);
    }
    return texts;
  }
  std::vector<std::string> rowLabels() const {
    std::vector<std::string> labels;
    for (const auto& r : chat.ui().rows()) labels.push_back(r.Label);
    return labels;
  }
  // Gives -1 for a label that is not in the panel; rowPoint needs a row that exists.
  int rowIndex(const std::string& label) const {
    const auto labels = rowLabels();
    const auto it = std::find(labels.begin(), labels.end(), label);
    return it == labels.end() ? -1 : static_cast<int>(it - labels.begin());
  }
  // The middle of a row on the screen.
  std::pair<int, int> rowPoint(int row) {
    VoiceUI& u = ui();
    const auto i = static_cast<size_t>(row);
    // Row offsets count from the top of the scrolled content, so the title height is added and the
    // scroll position taken off. The point holds for the current rows and scroll position only;
    // take it again after either changes.
    return {u.panelX + u.panelW / 2, u.panelY + VoiceUI::TITLE_H + u.rowOff[i] + u.rowHs[i] / 2 - u.scrollY};
  }
  void openPanel() {
    ui().openSettings();
    frames(3);  // the device lists arrive in the platform's tick
  }
  VoiceUI& ui() { return chat.ui(); }

  std::string dir;
  int64_t clock = 0;
  voice::MemoryVoiceService service;
  test::FakeVoiceMedia media;
  test::VoiceTestGame game;
  FakeScreen screen;
  FakePermission permission;
  EmptyMap map;
  // Comes last because it is handed the objects above, and the platform it creates uses the
  // service, the directory, the media and the clock. They have to exist before it and outlive it.
  VoiceChat chat{game,
                 [this] {
                   return std::make_unique<voice::MemoryVoicePlatform>(service, dir + "/device-id", media,
                                                                       [this] { return clock; });
                 },
                 map, screen, permission};
};

TEST_F(VoiceUITest, IconsSitByTheCanvasWidth) {
  struct Case {
    int width, x, y;
  };
  // Below 360 px the icons stay at x = 5. From 360 on they keep 172 px from the right edge: 360 -
  // 172 = 188 and 800 - 172 = 628. The 359 and 360 rows pin the boundary, and the 240 row has its
  // own height of 5.
  for (const Case c : {Case{320, 5, 2}, Case{240, 5, 5}, Case{359, 5, 2}, Case{360, 188, 2}, Case{800, 628, 2}}) {
    SCOPED_TRACE(c.width);
    screen.w = c.width;
    mGraphics g;
    ui().paint(g);
    // Without pictures the microphone is a 16 px square inside its box, the speaker below.
    EXPECT_THAT(g.commands(), Contains(DrawCommand(FillRect{c.x + 9, c.y + 9, 16, 16, 0x808080, 255})));
    // The speaker square lies 43 - 9 = 34 px below the microphone's. It is white because the
    // speaker starts switched on, while the microphone starts off and is grey.
    EXPECT_THAT(g.commands(), Contains(DrawCommand(FillRect{c.x + 9, c.y + 43, 16, 16, 0xFFFFFF, 255})));
  }
}

TEST_F(VoiceUITest, TheStatusWordAndTheSpeakingLightFollowTheVoiceState) {
  EXPECT_THAT(paintedTexts(), Contains("VOICE OFF"));
  joinRoom();
  EXPECT_THAT(paintedTexts(), Contains("MIC OFF"));
  ui().toggleMic();
  EXPECT_THAT(paintedTexts(), Contains("MIC ON"));

  const int x = ui().hudX(), y = ui().hudY();
  // Sets the light directly, without audio, so its hold time can be measured from this moment.
  ui().onSpeaking(true);
  mGraphics lit;
  ui().paint(lit);
  EXPECT_THAT(lit.commands(), Contains(DrawCommand(FillRect{x + 26, y + 2, 6, 6, 0x00FF00, 255})));
  // Exactly the hold time: the light is already out when the full span has passed, not one
  // millisecond later.
  clock += VoiceUI::SPEAKING_HOLD_MS;
  // A new recorder, so that commands of the lit frame cannot be mistaken for this one's.
  mGraphics dark;
  ui().paint(dark);
  EXPECT_THAT(dark.commands(), Not(Contains(DrawCommand(FillRect{x + 26, y + 2, 6, 6, 0x00FF00, 255}))));

  chat.bootstrap().auth().DisableNativeVoice("test", nullptr);
  chat.bootstrap().room().leave();
  EXPECT_THAT(paintedTexts(), Contains("VOICE SDK OFF"));
}

TEST_F(VoiceUITest, TheMicrophoneToggleInARoomMutesAndReportsItsState) {
  joinRoom();
  // Joining a room opens no microphone; capture waits for the player's toggle.
  EXPECT_FALSE(media.capturing);
  ui().toggleMic();
  EXPECT_TRUE(ui().micActive);
  EXPECT_TRUE(media.capturing);
  EXPECT_EQ(lastMicState(), VoiceConst::MIC_ACTIVE);
  ui().toggleMic();
  EXPECT_FALSE(media.capturing);
  EXPECT_EQ(lastMicState(), VoiceConst::MIC_MUTED);
}

TEST_F(VoiceUITest, TheMicrophoneToggleOutsideARoomJoinsOnlyWithAnId) {
  ui().toggleMic();
  // Without an id the toggle has to leave the state off as well as send nothing, or the icon would
  // show a microphone that no room hears.
  EXPECT_FALSE(ui().micActive) << "no product user id yet";
  EXPECT_EQ(game.sent.size(), 0u);
  signIn();
  game.sent.clear();
  ui().toggleMic();
  EXPECT_TRUE(ui().micActive);
  // The registration goes out before the join request. The microphone already counts as on, though
  // no grant has come back yet.
  EXPECT_THAT(game.sentTypes(), ElementsAre(VoiceConst::T_REGISTER, VoiceConst::T_JOIN));
}

TEST_F(VoiceUITest, TheSpeakerToggleLeavesOnlyWhenTheMicrophoneIsOff) {
  joinRoom();
  ui().toggleMic();
  ui().toggleSpeaker();
  EXPECT_TRUE(chat.bootstrap().room().inRoom()) << "the microphone is on: still in the room";
  // With the microphone on, switching the speaker off only silences the output, because leaving
  // would cut the player's own voice too.
  EXPECT_EQ(media.outputVolume, 0);
  ui().toggleSpeaker();
  EXPECT_EQ(media.outputVolume, 50);
  ui().toggleMic();
  game.sent.clear();
  // Now both are off and nothing needs the room any more, so the same toggle leaves it.
  ui().toggleSpeaker();
  EXPECT_FALSE(chat.bootstrap().room().inRoom());
  EXPECT_THAT(game.sentTypes(), ElementsAre(VoiceConst::T_LEAVE));
  game.sent.clear();
  ui().toggleSpeaker();
  // Only the requests are checked: no grant is fed in, so the client is not back in the room here.
  EXPECT_THAT(game.sentTypes(), ElementsAre(VoiceConst::T_REGISTER, VoiceConst::T_JOIN)) << "back on: joins again";
}

TEST_F(VoiceUITest, AnUnansweredPermissionIsTakenAsRefusedAndALateAnswerIsIgnored) {
  joinRoom();
  permission.granted = false;
  permission.focus = false;
  ui().toggleMic();
  // The first request is still open, so this second toggle must not bring up another dialog.
  ui().toggleMic();  // already asking
  EXPECT_EQ(permission.requests, 1);
  // The server is told that the microphone failed as soon as the question is put, so others do not
  // see it as active meanwhile.
  EXPECT_EQ(lastMicState(), VoiceConst::MIC_FAILED);
  EXPECT_EQ(game.notices.back(), "Hãy chọn Cho Phép microphone trên thông báo");
  // 200 frames of 20 ms reach 4.0 s, still inside the limit; the 30 frames below bring it to 4.6 s
  // and past it.
  frames(200, 0.02f);  // 4 s: the dialog keeps the focus for 2 s, then 2 s of looking
  EXPECT_TRUE(ui().isRequestingAndroidPermission);
  frames(30, 0.02f);   // past 4.5 s
  EXPECT_FALSE(ui().isRequestingAndroidPermission);
  EXPECT_EQ(game.notices.back(), "Chưa có quyền mic (Vào Cài đặt > Bật Micro cho game)");
  EXPECT_FALSE(ui().micActive);
  // The answer is a yes, and still changes nothing: the request was closed when the time ran out.
  permission.answer(true);  // the platform's answer, too late
  EXPECT_FALSE(ui().micActive);

  // The next toggle asks again; a grant found while looking unmutes in the room.
  permission.focus = true;
  ui().toggleMic();
  EXPECT_EQ(permission.requests, 2);
  // Only the flag changes and the callback is not run, so the grant has to be found by looking at
  // it during the frames.
  permission.granted = true;
  frames(20, 0.02f);
  EXPECT_TRUE(ui().micActive);
  EXPECT_EQ(game.notices.back(), "Đã kết nối Microphone");
  EXPECT_TRUE(media.capturing);
  EXPECT_EQ(lastMicState(), VoiceConst::MIC_ACTIVE);
}

TEST_F(VoiceUITest, IconTapsToggleExceptOnOfflineMapsAndThePanelTakesEveryTouch) {
  signIn();
  const int x = ui().hudX(), y = ui().hudY();
  screen.offline = true;
  // 17 px in from the corner is the middle of the first icon's box; the speaker below is hit 34 px
  // further down, at 51.
  tap(x + 17, y + 17);
  EXPECT_FALSE(ui().micActive);
  screen.offline = false;
  tap(x + 17, y + 17);
  EXPECT_TRUE(ui().micActive);
  tap(x + 17, y + 51);
  EXPECT_FALSE(ui().speakerOn);
  EXPECT_FALSE(touch({false, false, true, true, 100, 200})) << "a tap on the map stays the map's";

  openPanel();
  // The same spot that was left to the map a moment ago is now taken, because the panel is open.
  // The press alone does not close it, only the release.
  EXPECT_TRUE(touch({true, true, false, false, 100, 200}));
  EXPECT_TRUE(ui().menuOpen);
  release(100, 200);
  EXPECT_FALSE(ui().menuOpen) << "a release outside the panel hides it";
}

TEST_F(VoiceUITest, ThePanelListsTheDevicesAndSaysWhenVoiceIsNotReady) {
  openPanel();
  // Before the sign-in a warning row stands at the top and both device lists hold a placeholder.
  // After it the warning is gone and every row moves up by one, so rows are better found by label
  // than by number.
  EXPECT_THAT(rowLabels(), ElementsAre("Voice chưa sẵn sàng - kiểm tra log EOS", "MIC", "(chưa lấy được danh sách)",
                                       "ÂM LƯỢNG MIC", "LOA", "(chưa lấy được danh sách)",
                                       "TEST MIC - nghe lại giọng mình", "ĐÓNG"));
  ui().closeMenu();
  signIn();
  openPanel();
  EXPECT_THAT(rowLabels(), ElementsAre("MIC", "(mặc định) Built-in", "USB", "ÂM LƯỢNG MIC", "LOA", "(mặc định) Speakers",
                                       "TEST MIC - nghe lại giọng mình", "ĐÓNG"));
  EXPECT_TRUE(ui().rows()[1].Selected) << "the default microphone was picked";
  // Opening the panel asks for the devices again, so a change made while it was closed shows. Row
  // 5 is the place where the only speaker stood.
  media.outputs.clear();
  ui().closeMenu();
  openPanel();
  EXPECT_EQ(rowLabels()[5], "(không thấy loa nào)");
}

TEST_F(VoiceUITest, ADisabledVoiceShowsTheFirstCharactersOfItsReason) {
  // 80 characters are cut to 54, which keeps a long reason within the row; the prefix is not
  // counted in the 54.
  const std::string reason(80, 'x');
  chat.bootstrap().auth().DisableNativeVoice(reason, nullptr);
  openPanel();
  EXPECT_EQ(rowLabels()[0], "SDK OFF: " + std::string(54, 'x'));
}

TEST_F(VoiceUITest, TappingARowRunsItOnlyWhenPressedAndReleasedOnIt) {
  signIn();
  openPanel();
  const auto usb = rowPoint(rowIndex("USB"));
  const auto builtIn = rowPoint(rowIndex("(mặc định) Built-in"));
  // Both ends lie on rows that can be chosen, so a panel that looked only at the press, or only at
  // the release, would have reported a choice.
  press(usb.first, usb.second);
  release(builtIn.first, builtIn.second);
  EXPECT_EQ(chat.devices().selectedInputId, "built-in") << "released on another row: nothing";
  tap(usb.first, usb.second);
  EXPECT_EQ(chat.devices().selectedInputId, "usb");
  EXPECT_EQ(game.notices.back(), "Đã chuyển mic sang: USB");
  // The index is looked up again because choosing a device builds the rows anew.
  EXPECT_TRUE(ui().rows()[static_cast<size_t>(rowIndex("USB"))].Selected) << "rows rebuilt";

  const auto close = rowPoint(rowIndex("ĐÓNG"));
  tap(close.first, close.second);
  EXPECT_FALSE(ui().menuOpen);
  openPanel();
  tap(ui().panelX + ui().panelW - 12, ui().panelY + 10);  // the cross
  EXPECT_FALSE(ui().menuOpen);
}

TEST_F(VoiceUITest, ASwipeOfMoreThanEightPixelsScrollsAndCancelsTheTap) {
  signIn();
  screen.h = 150;  // the content is taller than the view
  openPanel();
  // Without content taller than the view there is nothing to scroll, and the checks below would
  // say nothing about swipes.
  ASSERT_GT(ui().contentH, ui().viewH);
  const auto usb = rowPoint(rowIndex("USB"));
  press(usb.first, usb.second);
  // Exactly 8 px is the last distance that still counts as a tap; the second gesture moves from
  // +20 to +11, which is 9 px, and becomes a drag.
  hold(usb.first, usb.second - 8);
  EXPECT_EQ(ui().scrollY, 0);
  EXPECT_FALSE(ui().dragging);
  release(usb.first, usb.second - 8);
  EXPECT_EQ(chat.devices().selectedInputId, "usb") << "8 px is still a tap";

  const auto builtIn = rowPoint(rowIndex("(mặc định) Built-in"));
  press(builtIn.first, builtIn.second + 20);
  hold(builtIn.first, builtIn.second + 11);
  EXPECT_TRUE(ui().dragging);
  // The content follows the finger by the full 9 px, with the 8 px of the threshold included.
  EXPECT_EQ(ui().scrollY, 9);
  release(builtIn.first, builtIn.second + 11, false);
  EXPECT_EQ(chat.devices().selectedInputId, "usb") << "a drag runs no row";
  EXPECT_TRUE(ui().menuOpen);
}

TEST_F(VoiceUITest, TheSliderSetsTheMicrophoneVolumeAndSendsTheLastValueOnRelease) {
  joinRoom();
  openPanel();
  const int row = rowIndex("ÂM LƯỢNG MIC");
  const int top = ui().panelY + VoiceUI::TITLE_H + ui().rowOff[static_cast<size_t>(row)];
  const int barX = ui().panelX + 10, barW = ui().panelW - 25;
  // Rounds the pixel up, so that the point never falls short of the wanted percentage. On a bar of
  // 175 px, 50 % is 87.5 px and (175 * 50 + 99) / 100 gives 88, while 87 would lie just under 50
  // %.
  auto at = [&](int percent) { return barX + (barW * percent + 99) / 100; };  // the bar's left is 0 %
  press(at(50), top + 20);
  EXPECT_TRUE(ui().sliderActive);
  EXPECT_EQ(chat.audio().micVolume, 50);
  frames(1);
  // The first value goes out at once. The next comes one 20 ms frame later, so it falls under the
  // 100 ms limit.
  EXPECT_EQ(media.inputVolume, 50);
  hold(at(25), top + 20);  // within 100 ms: kept, not sent
  frames(1);
  EXPECT_EQ(chat.audio().micVolume, 25);
  EXPECT_EQ(media.inputVolume, 50);
  // The release must send the value held back, or the platform would stay at 50 while the panel
  // shows 25.
  release(at(25), top + 20);
  frames(1);
  EXPECT_FALSE(ui().sliderActive);
  EXPECT_EQ(media.inputVolume, 25);
  EXPECT_THAT(paintedTexts(), Contains("25%"));
}

TEST_F(VoiceUITest, DenialsSayWhyAndSwitchTheMicrophoneOffWhereTheyMust) {
  struct Case {
    int8_t reason;
    const char* text;
    bool micStaysOn, autoJoinSuspended;
  };
  // Reasons 2 and 3 switch the microphone off; 1 and 4 leave it as it was. Only 2 also stops the
  // automatic joining, since asking again is no use while the server has voice switched off.
  const Case cases[] = {{1, "Phòng thoại đang quá tải", true, false},
                        {2, "Máy chủ chưa bật thoại", false, true},
                        {3, "Không lấy được phòng thoại", false, false},
                        {4, "Đang trong phòng thoại rồi", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Put back before every case, because the previous denial may have switched the microphone off
    // or suspended the automatic join.
    ui().micActive = true;
    chat.bootstrap().resumeAutoJoin();
    ui().onDeny(c.reason);
    EXPECT_EQ(game.notices.back(), c.text);
    EXPECT_EQ(ui().micActive, c.micStaysOn);
    EXPECT_EQ(chat.bootstrap().autoJoinSuspended, c.autoJoinSuspended);
  }
}

TEST_F(VoiceUITest, AMicrophoneThatGoesAwayIsNoLongerTheChosenOneAndThePlayerIsTold) {
  // An engine of its own on a host that can lose its device, beside the fixture's fake media. The
  // test carries the events from one to the other by hand.
  test::UnpluggableAudioHost host;
  audio::AudioEngine engine(host);
  signIn();
  // The same device has to be chosen in the chat's list and in the engine; the loss is then
  // reported for the device the player picked.
  chat.devices().selectInput({"usb-mic", "USB mic", false});
  engine.setInputDevice("usb-mic");
  engine.setSending(true);
  host.unplug(true);
  // The engine notices the missing device in its tick and returns it as an event. The chat turns
  // that into the notice and forgets the choice.
  chat.onAudioEvents(engine.tick(clock));
  EXPECT_EQ(game.notices.back(), "Mất kết nối mic, chuyển về mic mặc định");
  EXPECT_EQ(chat.devices().selectedInputId, "") << "the next join takes the default";
  EXPECT_EQ(host.openDevice(true)->id, "");
}

TEST_F(VoiceUITest, AnotherCharactersMenuReportsHimWithNoReasonAndNoNote) {
  VoiceFeature feature{chat, screen};
  std::vector<MenuRow> rows;
  // Adds its rows to the list it is given, so a menu can gather them from several sources; here
  // the list starts empty.
  feature.characterMenuRows(4242, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].caption, "Tố cáo");
  // Choosing the row sends the report at once, without a further question or a frame in between.
  rows[0].choose();
  ASSERT_FALSE(game.sent.empty());
  EXPECT_EQ(game.sent.back().type, VoiceConst::T_REPORT);
  // Reading the sent fields back through the message class compares them by value, so the byte
  // layout stays the business of the message tests.
  myReader r(game.sent.back().fields);
  messages::VoiceReport report;
  report.read(r);
  EXPECT_EQ(report, (messages::VoiceReport{4242, 0, ""}));
}

}  // namespace
}  // namespace kvo

// The automation hub through a whole variant on the game screen: its chat commands, the
// speed, pace and frame-rate answers, the hotkeys, the settings rows and what it stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/AutoXmap.h"
#include "automation/ModFunc.h"
#include "automation/PickMob.h"
#include "automation/SettingsTab.h"
#include "platform/LoopEngine.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "protocol/support/RecordingSession.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Menu.h"
#include "shell/ServerListScreen.h"
#include "shell/game/GameScr.h"
#include "shell/panel/Panel.h"
#include "shell/support/HeadlessVariant.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "wire/Commands.h"
#include "world/MapState.h"
#include "world/Pace.h"
#include "world/World.h"

namespace kvo::test {
namespace {

namespace rec = RecordNames;

// The log lines written while alive.
struct LogCapture {
  // The sink holds a pointer to this object, so a capture must stay where it was built and must
  // not be copied.
  LogCapture() {
    mSystem::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  // This leaves an empty sink, not the one set before, so a second capture inside the first would
  // silence the outer one. It runs before lines is destroyed, so no line can reach a dead vector.
  ~LogCapture() { mSystem::setLogSink({}); }
  bool contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class Hub : public ::testing::Test {
 protected:
  // The member initializers, dataDir among them, have run by the time this body calls start(),
  // although they are declared further down.
  Hub() { start(); }
  // Requests go to the recorder instead of a connection, and the game screen is made current
  // because the hub takes chat commands only there. Settings are not loaded here: tests that
  // depend on them call LoadGame() themselves.
  void start() {
    v = std::make_unique<HeadlessVariant>(std::filesystem::path{}, dataDir);
    main().service().setSession(&sent);
    main().gameScr().switchToMe();
  }
  // The variant made again over the same records, the hub's settings loaded.
  void restart() {
    // The old variant must be gone before the new one opens the same records. Assigning over v in
    // start() alone would build the second while the first still lived.
    v.reset();
    start();
    mod().LoadGame();
  }
  Main& main() { return *v->main; }
  ModFunc& mod() { return main().modFunc(); }
  const std::string& lastInfo() { return main().mapState().info1.last(); }

  // The process id and a counter give each fixture its own directory, such as kvo-hub-4242-0 and
  // then kvo-hub-4242-1, so tests neither share records nor collide when run in parallel
  // processes.
  std::filesystem::path dataDir = [] {
    static int counter = 0;
    auto d = std::filesystem::temp_directory_path() /
             ("kvo-hub-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(d);
    return d;
  }();
  std::unique_ptr<HeadlessVariant> v;
  RecordingSession sent;

  ~Hub() override {
    // The variant goes first, so nothing still uses the records when their directory is removed.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    v.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
};

TEST_F(Hub, ExactChatCommandsFlipTheirSwitches) {
  struct Case {
    const char* command;
    // Returns a reference so the live switch is read again after each command. The lambdas below
    // spell out bool& because a deduced return type would be a plain bool.
    std::function<bool&(Main&)> sw;
  };
  const Case cases[] = {
      {"ak", [](Main& m) -> bool& { return m.modFunc().autoAttack; }},
      {"ts", [](Main& m) -> bool& { return m.pickMob().tanSat; }},
      {"tsnguoi", [](Main& m) -> bool& { return m.pickMob().tsPlayer; }},
      {"vqmm", [](Main& m) -> bool& { return m.modFunc().isAutoVQMM; }},
      {"ukhu", [](Main& m) -> bool& { return m.modFunc().isUpdateZones; }},
      {"dbx", [](Main& m) -> bool& { return m.modFunc().isdoBoss; }},
      {"boss", [](Main& m) -> bool& { return m.modFunc().notifBoss; }},
      {"autoitem", [](Main& m) -> bool& { return m.modFunc().isAutoUseItem; }},
      {"gtv", [](Main& m) -> bool& { return m.modFunc().isVietnamese; }},
  };
  // Every command is sent twice, and the results are compared with the value found first, so the
  // test does not depend on a switch's default and leaves it as it was.
  for (const Case& c : cases) {
    const bool before = c.sw(main());
    EXPECT_TRUE(mod().Chat(c.command)) << c.command;
    EXPECT_NE(c.sw(main()), before) << c.command;
    EXPECT_TRUE(mod().Chat(c.command)) << c.command;
    EXPECT_EQ(c.sw(main()), before) << c.command;
  }
  EXPECT_TRUE(sent.commands.empty()) << "a switch is no request";

  EXPECT_TRUE(mod().Chat("bg"));
  EXPECT_FALSE(mod().isPaintBg);
  EXPECT_TRUE(mod().Chat("showbg"));
  EXPECT_TRUE(mod().isPaintBg);

  // Case and spaces count: these are chat for the map.
  for (const char* line : {"AK", " ak", "ak ", "xin chào", "k", "s"}) EXPECT_FALSE(mod().Chat(line)) << line;
}

TEST_F(Hub, VietnameseTypingIsStoredOnTouchAndRefusedOnADesktop) {
  ASSERT_TRUE(mod().Chat("gtv"));
  // The record is written by the command itself, with no save step in between.
  EXPECT_EQ(main().rms().loadRMSInt(rec::vietnamese), mod().isVietnamese ? 1 : 0);

  main().isPC = true;
  const bool before = mod().isVietnamese;
  // A refused command still returns true: the hub has consumed the line, so it is not chat for the
  // map.
  EXPECT_TRUE(mod().Chat("gtv"));
  EXPECT_EQ(mod().isVietnamese, before);
  EXPECT_EQ(lastInfo(), "Gõ Tiếng Việt không hỗ trợ trên PC");
}

TEST_F(Hub, ZoneCommandSendsOnlyAZoneNumber) {
  struct Case {
    const char* line;
    // The mark for no request is -2 and not -1, so it cannot be confused with the number typed in
    // "k -1".
    int zone;  // -2: nothing is sent
  };
  // The zone travels as one signed byte, so 127 is the last number accepted and 128 is refused,
  // not wrapped to a negative.
  const Case cases[] = {{"k 1", 1}, {"k 3", 3}, {"k 0", 0}, {"k 127", 127}, {"k -1", -2},
                        {"k abc", -2}, {"k 128", -2}, {"k 1.5", -2}, {"k ", -2}};
  for (const Case& c : cases) {
    sent = {};
    // True for the refused lines as well. With "k " in front the line belongs to the hub whatever
    // follows, unlike a bare "k", which is left as chat.
    EXPECT_TRUE(mod().Chat(c.line)) << c.line;
    if (c.zone == -2) {
      EXPECT_EQ(sent.count(cmd::toServer::CHANGE_ZONE), 0) << c.line;
    } else {
      ASSERT_EQ(sent.count(cmd::toServer::CHANGE_ZONE), 1) << c.line;
      EXPECT_EQ(sent.last(cmd::toServer::CHANGE_ZONE), (ByteArray{static_cast<int8_t>(c.zone)})) << c.line;
    }
  }
}

TEST_F(Hub, TextPrefixCommandsKeepTheirArgument) {
  EXPECT_TRUE(mod().Chat("atc mua bán"));
  EXPECT_EQ(mod().textAutoChat, "mua bán");
  // The space ends the command word, so this is not read as "atc" with "tg" in its argument.
  EXPECT_TRUE(mod().Chat("atctg chào cả làng"));
  EXPECT_EQ(mod().textAutoChatTG, "chào cả làng");
  // Blanks around the argument are dropped, while the one inside the name stays.
  EXPECT_TRUE(mod().Chat("do  Rồng Đá "));
  EXPECT_EQ(mod().bossCanDo, "Rồng Đá");
  // Each letter here is one byte, so the length compared is a length in bytes. Vietnamese text
  // would reach the same bound with fewer letters.
  EXPECT_TRUE(mod().Chat("atc " + std::string(400, 'a')));
  EXPECT_EQ(mod().textAutoChat.size(), ModFunc::MAX_CHAT_TEXT_BYTES);
}

TEST_F(Hub, SpeedPaceAndFrameRateAnswersAreCheckedBeforeAnythingChanges) {
  struct Case {
    void (ModFunc::*answer)(const std::string&);
    const char* input;
    bool taken;
  };
  // All three ranges include their ends: 1 to 100 for speed, 0.5 to 4 for pace, 60 to 1000 for the
  // frame rate. Pace takes a comma or a point as its decimal mark, while speed takes whole
  // numbers, so "2,5" fails there. Trailing text such as "1,5x" refuses the whole answer.
  const Case cases[] = {
      {&ModFunc::ChangeGameSpeed, "1", true},     {&ModFunc::ChangeGameSpeed, "100", true},
      {&ModFunc::ChangeGameSpeed, "0", false},    {&ModFunc::ChangeGameSpeed, "101", false},
      {&ModFunc::ChangeGameSpeed, "2,5", false},  {&ModFunc::ChangeGameSpeed, "abc", false},
      {&ModFunc::ChangePace, "0,5", true},        {&ModFunc::ChangePace, "4", true},
      {&ModFunc::ChangePace, "1.5", true},        {&ModFunc::ChangePace, "0.49", false},
      {&ModFunc::ChangePace, "4,01", false},      {&ModFunc::ChangePace, "nan", false},
      {&ModFunc::ChangePace, "1,5x", false},      {&ModFunc::Changeisfps, "60", true},
      {&ModFunc::Changeisfps, "1000", true},      {&ModFunc::Changeisfps, "59", false},
      {&ModFunc::Changeisfps, "1001", false},     {&ModFunc::Changeisfps, "", false},
  };
  mod().LoadGame();
  for (const Case& c : cases) {
    // The starting values 7, 2 and 77 differ from every accepted input in the table, so an
    // accepted answer always shows as a change. The engine's scale is set along with gameSpeed to
    // keep the two in step.
    mod().gameSpeed = 7;
    v->engine->setTimeScale(7);
    main().pace().pace = 2;
    mod().isfpscao = 77;
    (mod().*c.answer)(c.input);
    const bool changed = mod().gameSpeed != 7 || main().pace().pace != 2 || mod().isfpscao != 77;
    EXPECT_EQ(changed, c.taken) << c.input;
    if (!c.taken) {
      // Only the start of the line is compared, as the rest depends on the range of the setting
      // asked for.
      EXPECT_TRUE(lastInfo().starts_with("Chỉ nhập số từ ")) << c.input << ": " << lastInfo();
    }
  }
  // One accepted answer of each kind is followed to where it takes effect: the engine's time
  // scale, the world's pace and the engine's target frame rate.
  mod().ChangeGameSpeed("5");
  EXPECT_EQ(v->engine->timeScale(), 5.0f);
  EXPECT_EQ(lastInfo(), "Tốc độ game: 5");
  mod().ChangePace("0,5");
  EXPECT_EQ(main().pace().pace, 0.5f);
  mod().Changeisfps("120");
  EXPECT_EQ(v->engine->targetFrameRate(), 120);
}

TEST_F(Hub, StartUpSetsTheTimeScaleAndTheFrameRate) {
  mod().LoadGame();
  EXPECT_EQ(v->engine->timeScale(), 2.0f);
  EXPECT_TRUE(mod().isHighFps);
  EXPECT_EQ(v->engine->targetFrameRate(), 60);
  // The records start empty, so this 1 is the default written out during start-up, without anyone
  // touching the row.
  EXPECT_EQ(main().rms().loadRMSInt(rec::isHighFps), 1);
}

TEST_F(Hub, HotkeysOfTheTable) {
  mod().LoadGame();
  auto me = main().world().myCharz();
  // Each movement key shifts the character by 100: a takes x from 500 to 400 and d brings it back,
  // w takes y from 300 to 200 and s brings it back. Up is the smaller y.
  me->cx = 500;
  me->cy = 300;
  EXPECT_TRUE(mod().UpdateKey('a'));
  EXPECT_EQ(me->cx, 400);
  EXPECT_TRUE(mod().UpdateKey('d'));
  EXPECT_EQ(me->cx, 500);
  EXPECT_TRUE(mod().UpdateKey('w'));
  EXPECT_EQ(me->cy, 200);
  EXPECT_TRUE(mod().UpdateKey('s'));
  EXPECT_EQ(me->cy, 300);

  const bool attack = mod().autoAttack;
  // The same flag that the chat command "ak" flips.
  EXPECT_TRUE(mod().UpdateKey('u'));
  EXPECT_NE(mod().autoAttack, attack);
  const bool pick = main().pickMob().IsAutoPickItems;
  EXPECT_TRUE(mod().UpdateKey('n'));
  EXPECT_NE(main().pickMob().IsAutoPickItems, pick);

  sent = {};
  EXPECT_TRUE(mod().UpdateKey('m'));
  EXPECT_EQ(sent.count(cmd::toServer::OPEN_ZONE_LIST), 1);
  // Besides sending the request, the key marks the zone list as opened by the player.
  EXPECT_TRUE(mod().userOpenZones);

  EXPECT_TRUE(mod().UpdateKey('h'));
  EXPECT_TRUE(mod().isUpdateZones) << "h is the \"ukhu\" command";

  EXPECT_TRUE(mod().UpdateKey('x'));
  EXPECT_TRUE(main().gameCanvas().popupMenu().isShown());
  EXPECT_EQ(main().gameCanvas().popupMenu().menuItems.size(), 6u);

  // Items the bag does not hold are looked for, not asked for.
  for (int32_t key : {'c', 't'}) {
    // Cleared on each pass so that the empty check covers this key alone. The key is still
    // consumed although nothing could be used.
    sent = {};
    EXPECT_TRUE(mod().UpdateKey(key));
    EXPECT_TRUE(sent.commands.empty());
    EXPECT_EQ(lastInfo(), "Không tìm thấy vật phẩm");
  }
  // Keys without an entry return false, leaving them to the caller. Letters are matched by case,
  // so 'A' is not 'a'. The explicit int32_t gives the list a single element type, which a braced
  // range needs.
  for (int32_t key : {int32_t{'z'}, int32_t{'q'}, int32_t{'1'}, int32_t{'A'}, -5}) EXPECT_FALSE(mod().UpdateKey(key)) << key;
}

TEST_F(Hub, TypedKeysAreTheChatFieldsWhileItIsOpen) {
  GameScr& scr = main().gameScr();
  const bool attack = mod().autoAttack;
  // Keys go through the screen here, not straight to UpdateKey, because it is the screen that
  // chooses between the open field and the hotkeys.
  scr.keyPress('r');
  ASSERT_TRUE(scr.chatField.isShow());
  for (char c : std::string("uk")) scr.keyPress(c);
  EXPECT_EQ(mod().autoAttack, attack) << "u typed into the field is no hotkey";
  scr.chatField.keyPress(-5);
  EXPECT_FALSE(scr.chatField.isShow());
}

TEST_F(Hub, ChatCommandsDoNothingOutsideTheGameScreen) {
  main().serverListScreen().switchToMe();
  const bool attack = mod().autoAttack;
  // False means not taken as a command. One switch and one request are tried, and neither has an
  // effect on the server list screen.
  EXPECT_FALSE(mod().Chat("ak"));
  EXPECT_FALSE(mod().Chat("k 1"));
  EXPECT_EQ(mod().autoAttack, attack);
  EXPECT_TRUE(sent.commands.empty());
}

TEST_F(Hub, SettingsRowsFlipStoreAndSurviveARestart) {
  mod().LoadGame();
  struct Case {
    int32_t page;
    const char* caption;
    // Also decides what is expected after the restart: a row with a record keeps its flipped
    // value, one without returns to its default.
    std::string_view record;  // empty: kept for the run only
  };
  const Case cases[] = {{1, "Thông Tin Bản Thân", {}},        {2, "Tự Động Hồi Sinh", rec::autoWakeUp},
                        {3, "Ẩn Player", rec::anplayer},       {3, "Hiện ID Item/NPC", rec::showid},
                        {3, "Hiệu Ứng Hành Trang", rec::effectinven}, {4, "Tắt Intro", rec::IntroOff},
                        {4, "Giảm Dung Lượng", rec::background}};
  std::vector<bool> flipped;
  for (const Case& c : cases) {
    const auto rows = mod().settingRows(c.page);
    int32_t index = -1;
    // Rows are found by caption because a row's position on its page is not fixed by this test,
    // and some rows can be hidden.
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].caption == c.caption) index = static_cast<int32_t>(i);
    ASSERT_GE(index, 0) << c.caption;
    const bool before = rows[static_cast<size_t>(index)].value;
    mod().selectSetting(c.page, index);
    // The rows are asked for again, since the list above was taken before the flip.
    const bool after = mod().settingRows(c.page)[static_cast<size_t>(index)].value;
    EXPECT_NE(after, before) << c.caption;
    EXPECT_TRUE(lastInfo().starts_with(after ? "Đã bật" : "Đã tắt")) << c.caption << ": " << lastInfo();
    if (!c.record.empty()) {
      // Stored as soon as the row is flipped, which is why the restart below needs no save call.
      EXPECT_EQ(main().rms().loadRMSInt(c.record), after ? 1 : 0) << c.caption;
    }
    flipped.push_back(after);
  }
  mod().selectSetting(1, 99);  // no such row: nothing happens
  mod().selectSetting(9, 0);

  restart();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    for (const auto& row : mod().settingRows(c.page)) {
      if (row.caption != c.caption) continue;
      // For example, "Thông Tin Bản Thân" starts off, is flipped on and comes back off because it
      // has no record. "Ẩn Player" also starts off, but its record holds 1, so it comes back on.
      EXPECT_EQ(row.value, c.record.empty() ? !flipped[i] : flipped[i]) << c.caption;
    }
  }
}

TEST_F(Hub, TouchOnlyRowsAreRefusedOnADesktop) {
  // Set before LoadGame() so that the settings load as they would on a desktop.
  main().isPC = true;
  mod().LoadGame();
  const auto rows = mod().settingRows(4);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].caption != "Chỉnh sửa nút") continue;
    mod().selectSetting(4, static_cast<int32_t>(i));
    EXPECT_FALSE(mod().isEditButton);
    EXPECT_EQ(lastInfo(), "Chỉnh sửa nút không hỗ trợ trên PC");
  }
}

TEST_F(Hub, StoredButtonLayoutIsReadBack) {
  ButtonLayout moved = ButtonLayout::defaults();
  moved.move("Zone", {-40, 30});
  moved.move("Capsule", {12, -80});
  // The layout is stored as text and parsed again on loading. The final comparison covers the
  // whole layout, so buttons that were not moved must come back at their defaults too.
  main().rms().saveRMSString(rec::buttonPositions, moved.format());
  restart();
  EXPECT_EQ(mod().buttonPositions, moved);
}

TEST_F(Hub, DamagedSettingsFallBackToTheDefaultsWithOneLogLine) {
  // Three kinds of damage: a layout with a missing number and one that is no number, a switch
  // record three bytes long, and a one-byte switch record holding 7 where 0 or 1 is stored.
  main().rms().saveRMSString(rec::buttonPositions, "Zone,1;Capsule,x,2");
  main().rms().saveRMS(rec::background, ByteArray{'a', 'b', 'c'});
  main().rms().saveRMS(rec::anplayer, ByteArray{7});
  // Made after the damage and before the restart, so it holds what loading writes.
  LogCapture log;
  restart();
  EXPECT_EQ(mod().buttonPositions, ButtonLayout::defaults());
  EXPECT_FALSE(mod().GiamDungLuong);
  EXPECT_FALSE(mod().AnPlayer);
  int lines = 0;
  // Each comparison adds 0 or 1, which counts the matching lines. Three damaged records must still
  // give a single line, so the problems are gathered before they are reported.
  for (const auto& l : log.lines) lines += l.find("hub settings") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.contains("buttonPositions"));
  EXPECT_TRUE(log.contains(rec::background));
}

TEST_F(Hub, SettingsTabOfThePanelShowsAPageAndFlipsItsRows) {
  mod().LoadGame();
  // The panel hands out its tabs by a base type. The cast yields null both for a missing tab and
  // for one of another type, so the check below covers both.
  auto* tab = dynamic_cast<SettingsTab*>(main().panel().tab("mod"));
  ASSERT_NE(tab, nullptr) << "the panel has the hub's tab";
  EXPECT_EQ(tab->title(), "Chức Năng MOD");
  EXPECT_EQ(tab->header(), std::vector<std::string>{"Trang 1/4"});
  auto rows = tab->rows();
  ASSERT_EQ(rows.size(), mod().settingRows(1).size());
  EXPECT_EQ(rows[0].text, "[x]   FPS Cao");
  EXPECT_EQ(rows[3].text, "[  ]   Thông Tin Bản Thân");

  auto commands = tab->commands(3);
  // A row's commands are its switch first, then next page, then previous page. The indexes used
  // further down rely on this order.
  ASSERT_EQ(commands.size(), 3u);
  // The caption names what the command will do, not the present state: "Bật" while the row is off,
  // "Tắt" once it is on.
  EXPECT_EQ(commands[0].caption, "Bật");
  commands[0].run();
  EXPECT_TRUE(mod().showInfoMe);
  EXPECT_EQ(tab->rows()[3].text, "[x]   Thông Tin Bản Thân");
  EXPECT_EQ(tab->commands(3)[0].caption, "Tắt");

  // The page turns both ways and wraps; the logo rows stay hidden on page 3.
  tab->commands(0)[2].run();
  // One page back from 1 wraps to 4, and the next command, one page forward, wraps to 1 again.
  EXPECT_EQ(tab->page(), 4);
  tab->commands(0)[1].run();
  EXPECT_EQ(tab->page(), 1);
  // The argument is a number of pages to move, so from page 1 this lands on page 3.
  tab->turnPage(2);
  for (const auto& row : tab->rows()) EXPECT_EQ(row.text.find("Logo"), std::string::npos) << row.text;
  EXPECT_TRUE(tab->details(99).empty());
  // Without a row there is no switch command, so the page commands move up to indexes 0 and 1.
  EXPECT_EQ(tab->commands(99).size(), 2u) << "past the rows: only the page commands";
}

TEST_F(Hub, AnotherPlayersMenuOffersTheWayToThatPlayer) {
  std::vector<MenuRow> rows;
  mod().characterMenuRows(77, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].caption, ModFunc::strTeleportTo);
  rows[0].choose();
  // The player's id is sent as four bytes, highest first, so 77 fills only the last.
  EXPECT_EQ(sent.last(cmd::toServer::GOTO_PLAYER), (ByteArray{0, 0, 0, 77}));
}

TEST_F(Hub, TelexTypesInTheTextFieldsOfATouchBuildWhileVietnameseIsOn) {
  ChatTextField& field = main().gameScr().chatField;
  auto type = [&](std::string_view keys) {
    field.startChat();
    // Keys go in one at a time because an accent key changes the text already typed: the f after
    // "chao" gives "chào", and the j in "bajn" turns the a into "ạ".
    for (char k : keys) field.insertText(std::string(1, k));
    return field.text();
  };
  mod().isVietnamese = true;
  EXPECT_EQ(type("chaof bajn"), "chào bạn");
  mod().isVietnamese = false;
  EXPECT_EQ(type("chaof"), "chaof");
  mod().isVietnamese = true;
  main().isPC = true;
  // The switch is on here, so the desktop check alone keeps the letters as typed.
  EXPECT_EQ(type("chaof"), "chaof") << "a desktop has its own input methods";
}

TEST_F(Hub, DoubleTapServiceFocusesTheObjectAndGoesForIt) {
  auto me = main().world().myCharz();
  me->cx = 300;
  me->cy = 240;
  auto mob = std::make_shared<Mob>();
  mob->x = 360;
  mob->y = 240;
  mob->hp = mob->maxHp = 100;
  main().mapState().vMob.addElement(mob);
  // Given a speed beforehand so that the zero below shows a real stop. The mob stands 60 to the
  // right at the same height.
  me->cvx = 4;
  mod().DoDoubleClickToObj(mob);
  // The focus is a weak reference, so it does not keep the mob alive. The list and the local
  // pointer do that here.
  EXPECT_EQ(me->mobFocus.lock(), mob);
  EXPECT_EQ(me->cvx, 0) << "the character stops first";
  EXPECT_EQ(main().mapState().auto_, 10);
}

TEST(ButtonLayoutForm, ParseRefusesDamagedText) {
  const ButtonLayout d = ButtonLayout::defaults();
  ASSERT_EQ(d.buttons().size(), 7u);
  // parse() gives an optional, and an empty one never equals a layout, so this checks both that
  // the text was accepted and that nothing was lost on the way.
  EXPECT_EQ(ButtonLayout::parse(d.format()), d);
  EXPECT_EQ(ButtonLayout::parse(""), d) << "no entry: every button at its default";
  // One bad entry refuses the whole text, even after a good one, as with the repeated "Zone". Too
  // few or too many numbers, an unknown button, a value out of range, and a letter or nothing in
  // place of a number are refused as well.
  for (std::string_view bad : {"Zone,1", "Zone,1,2,3", "Nobody,1,2", "Zone,1,2;Zone,3,4", "Zone,99999,0",
                               "Zone,a,0", "Zone,,0"})
    EXPECT_FALSE(ButtonLayout::parse(bad)) << bad;
  // One byte over the limit for stored text.
  EXPECT_FALSE(ButtonLayout::parse(std::string(ButtonLayout::MAX_STORED_BYTES + 1, ';')));
}

}  // namespace
}  // namespace kvo::test

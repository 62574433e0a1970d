// The dispatcher: Controller2 first, the base table, the container commands, the stages the
// rows are valid in, error reporting and the connection callbacks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "protocol/Controller2.h"
#include "protocol/support/HandlerHarness.h"
#include "wire/Commands.h"

namespace kvo::test::dispatch {
namespace {

// Handlers in the table are plain functions without state of their own, so the count is kept here
// and a test must reset it before use.
int g_baseCalls = 0;
void countingBase(HandlerContext&, Message&) { ++g_baseCalls; }
void throwing(HandlerContext&, Message&) { throw std::runtime_error("boom"); }

// A counting row is added to the base table for each of the three commands. The count must stay at
// 0 while the effects of the messages still appear, which shows that Controller2 handled them and
// stopped them there.
TEST(ControllerDispatch, Controller2CommandsNeverReachTheBaseTable) {
  Harness v;
  v.meAs(7);
  for (int8_t cmd : {int8_t{-103}, int8_t{-101}, int8_t{122}})
    v.c().tables().main.add({RowTable::Main, cmd, "spy", Stage::Connected, &countingBase});
  g_baseCalls = 0;

  v.dispatch(-103, v.payload().b(1).i(7).b(3));  // a character's flag
  v.dispatch(-101, v.payload().t("guest123"));
  v.dispatch(122, v.payload().s(30));

  EXPECT_EQ(g_baseCalls, 0);
  EXPECT_EQ(v.me()->cFlag, 3);
  EXPECT_EQ(v.w().temporaryAccount, "guest123");
  // The whole list is compared, so the order matters too: the account is saved before the login is
  // sent.
  EXPECT_EQ(v.client.calls, (std::vector<std::string>{"connectIfNeeded", "saveTemporaryAccount guest123",
                                                      "sendClientType", "loginTemporaryAccount guest123",
                                                      "closeDialog", "showScreen Login"}));
  EXPECT_EQ(v.w().timeLogin, 30);
}

TEST(ControllerDispatch, EveryCommandHasOneRowAndASecondIsRefused) {
  Harness v;
  EXPECT_THROW(v.c().tables().main.add({RowTable::Main, cmd::toClient::CHAR_MOVE, "again", Stage::InGame, &countingBase}),
               std::logic_error);
  DispatchTables fresh;
  // add() throws on a command that already has a row, so getting past this line proves the
  // client's own rows free of duplicates.
  fresh.add(dispatchRows());  // the client's own rows: no command twice
  EXPECT_TRUE(fresh.main.find(cmd::toClient::CHAR_MOVE));
  EXPECT_TRUE(fresh.subCommand.find(cmd::toClient::subCommand::OWN_CHARACTER));
}

// The same move is sent at three stages. It is dropped when connected and when logged in, and adds
// its point only in the game.
TEST(ControllerDispatch, ARowIsDroppedBeforeItsStage) {
  Harness v;
  DispatchLog log;
  v.c().setStage(Stage::Connected);
  v.addChar(5);
  v.dispatch(-7, v.payload().i(5).s(40).s(50));  // a move: only once in the game
  EXPECT_EQ(v.map().findCharInMap(5)->vMovePoints.size(), 0);
  EXPECT_TRUE(log.contains("Controller.onMessage cmd=-7 charMove: not before entering a map, dropped"));
  // This message is accepted while only connected, and handling it raises the stage to LoggedIn.
  v.dispatch(-28, v.sub(4).b(1).b(1).b(1).b(1).b(0));  // data versions: logged in
  EXPECT_EQ(v.c().stage(), Stage::LoggedIn);
  v.dispatch(-7, v.payload().i(5).s(40).s(50));
  EXPECT_EQ(v.map().findCharInMap(5)->vMovePoints.size(), 0);
  v.c().setStage(Stage::InGame);
  v.dispatch(-7, v.payload().i(5).s(40).s(50));
  EXPECT_EQ(v.map().findCharInMap(5)->vMovePoints.size(), 1);
}

// One byte and a four-byte integer make 5, so the client must get the message with nothing read
// from it yet.
TEST(ControllerDispatch, VoiceMessagesGoWholeToTheClient) {
  Harness v;
  v.dispatch(115, v.payload().b(4).i(9));
  EXPECT_TRUE(v.client.called("voiceMessage 5"));
}

TEST(ControllerDispatch, AFailingHandlerIsReportedAndTheNextMessageIsHandled) {
  Harness v;
  DispatchLog log;
  v.addChar(5);
  v.c().tables().main.add({RowTable::Main, 99, "throwing", Stage::Connected, &throwing});

  v.dispatch(99, v.payload());
  // The id is there but both coordinates are missing, so the handler fails midway.
  v.dispatch(-7, v.payload().i(5));      // too short: the reader fails
  v.dispatch(-7, v.payload().i(5).s(40).s(50));

  EXPECT_TRUE(log.contains("[LOI NONG] Controller.onMessage cmd=99 | boom"));
  EXPECT_TRUE(log.contains("[LOI NONG] Controller.onMessage cmd=-7 |"));
  auto ch = v.map().findCharInMap(5);
  // One point, from the complete message alone: the short one must fail before it adds anything.
  ASSERT_EQ(ch->vMovePoints.size(), 1);
  EXPECT_EQ(ch->vMovePoints.elementAt(0).xEnd, 40);
}

// Messages -28 and -30 report a failure with a text of their own that names the sub-command, here
// 20 and 8, in place of the general one with the command number.
TEST(ControllerDispatch, SubCommandErrorsUseTheirOwnTexts) {
  Harness v;
  DispatchLog log;
  v.dispatch(-28, v.sub(20));     // -28/20 without its byte
  v.dispatch(-30, v.sub(8));      // -30/8 without its id
  v.dispatch(-29, v.payload());   // no sub-command byte at all: swallowed

  EXPECT_TRUE(log.contains("[LOI NONG] LOI TAI messageNotMap + 20"));
  EXPECT_TRUE(log.contains("[LOI NONG] Loi tai Sub : 8"));
  EXPECT_FALSE(log.contains("Controller.onMessage cmd=-29"));
}

// A number without a row is no failure, so no error text may appear, for a command or a
// sub-command.
TEST(ControllerDispatch, UnknownCommandsAndSubCommandsAreIgnored) {
  Harness v;
  DispatchLog log;
  v.dispatch(126, v.payload().b(1));
  v.dispatch(-28, v.sub(99));
  v.dispatch(-30, v.sub(120));
  EXPECT_FALSE(log.contains("LOI NONG"));
}

TEST(ControllerDispatch, ConnectionCallbacksOnlySetTheFlags) {
  Harness v;
  v.c().onConnectOK(true);
  v.c().onConnectionFail(false);
  EXPECT_TRUE(v.c().isConnectOK);
  EXPECT_TRUE(v.c().isConnectionFail);
  // isMain follows the argument of the latest callback, false here and true after the next one.
  // The other flags stay set, so isConnectOK is still true after the failure.
  EXPECT_FALSE(v.c().isMain);
  v.c().onDisconnected(true);
  EXPECT_TRUE(v.c().isDisconnected);
  EXPECT_TRUE(v.c().isMain);
}

}  // namespace
}  // namespace kvo::test::dispatch

// Menus, dialogs, NPC talk, information lines, trade, tasks, login and alerts, with the
// notices they give the features (the features' reactions: tests/automation).
#include <gtest/gtest.h>

#include "protocol/support/HandlerHarness.h"
#include "storage/Rms.h"
#include "wire/Commands.h"

namespace kvo::test::dispatch {
namespace {

// The three menu messages share one ui menu, each replacing the captions or the action left by the
// one before. The action tells which kind of menu is open.
TEST(HandlerMenu, ServerMenusReadToTheEnd) {
  Harness v;
  // No count precedes the captions of 33: they are read until the payload ends. An empty payload
  // is therefore a valid menu with no captions, and it still opens.
  v.dispatch(33, v.payload());
  EXPECT_TRUE(v.ui().menuOpen);
  EXPECT_TRUE(v.ui().menu.captions.empty());
  EXPECT_EQ(v.ui().menu.action, ServerUi::MENU_SERVER);
  v.dispatch(33, v.payload().t("Một").t("Hai"));
  EXPECT_EQ(v.ui().menu.captions, (std::vector<std::string>{"Một", "Hai"}));
  v.dispatch(57, v.payload().t("Chỉ một"));
  EXPECT_EQ(v.ui().menu.action, ServerUi::MENU_ONE);
  // This form has a text, a count and then pairs of caption and short; the shorts are kept in
  // values in the same order as the captions.
  v.dispatch(27, v.payload().t("Chọn").b(2).t("A").s(10).t("B").s(20));
  EXPECT_EQ(v.ui().menu.action, ServerUi::MENU_NO_CLOSE);
  EXPECT_EQ(v.ui().menu.values, (std::vector<int16_t>{10, 20}));
}

// NPC 5 is on the map and its message ends after the text. NPC 6 is not, so one more short is read
// as the avatar, 88, and the talk stands alone.
TEST(HandlerMenu, NpcChatOnAndOffTheMap) {
  Harness v;
  v.addNpc(5);
  v.dispatch(38, v.payload().s(5).t("Chào con"));
  EXPECT_FALSE(v.ui().npcChat.standAlone);
  EXPECT_EQ(v.ui().npcChat.text, "Chào con");
  v.dispatch(38, v.payload().s(6).t("Ta ở xa").s(88));
  EXPECT_TRUE(v.ui().npcChat.standAlone);
  EXPECT_EQ(v.ui().npcChat.avatar, 88);
}

// The payload is the NPC id, the text, a caption count and the captions. Id and text also go to
// the features, in one notice.
TEST(HandlerMenu, NpcDialogOpensItsMenuAndTellsTheFeatures) {
  Harness v;
  v.dispatch(32, v.payload().s(21).t("Đã đạt tối đa").b(1).t("Đóng"));
  EXPECT_EQ(v.ui().menu.npcId, 21);
  EXPECT_EQ(v.ui().menu.captions.size(), 1u);
  EXPECT_TRUE(v.client.called("npcDialog 21 Đã đạt tối đa"));
}

TEST(HandlerMenu, LongNpcMessageIsNotShownWhenAFeatureTakesIt) {
  Harness v;
  // The feature is asked before the payload is touched, so even an empty message passes without an
  // error and leaves no text behind.
  v.client.takesNpcLongMessage = true;
  v.dispatch(-70, v.payload());  // nothing is read
  EXPECT_TRUE(v.ui().npcLongMessage.empty());

  v.client.takesNpcLongMessage = false;
  // After the byte 1 come two strings, and both end up in npcLongExtra in the order sent.
  v.dispatch(-70, v.payload().s(3).t("Dài").b(1).t("Đi").t("go"));
  EXPECT_EQ(v.ui().npcLongMessage, "Dài");
  EXPECT_EQ(v.ui().npcLongExtra, (std::vector<std::string>{"Đi", "go"}));
}

TEST(HandlerMenu, InputDialog) {
  Harness v;
  v.dispatch(88, v.payload().t("Nhập số").s(42));
  EXPECT_TRUE(v.ui().inputOpen);
  EXPECT_EQ(v.ui().input.id, 42);
}

// One trade runs from invitation to end on the same World, so the order of the messages matters:
// later steps check the partner that sub-action 1 set.
TEST(HandlerMenu, TradeSubActions) {
  Harness v;
  v.addItemTemplate(3, Item::TYPE_AO, "Áo");
  World& w = v.w();
  // An invitation records who asked; the partner and the panel are set by the next sub-action.
  v.dispatch(-86, v.payload().b(0).i(9));
  EXPECT_EQ(w.tradeInviteFrom, 9);
  v.dispatch(-86, v.payload().b(1).i(9));
  EXPECT_EQ(w.tradePartner, 9);
  EXPECT_EQ(v.ui().panel, "trade");
  EXPECT_EQ(v.sent.count(cmd::toServer::PLAYER_INFO), 1) << "the partner's information, asked once";
  // The request holds the partner's id as a four-byte int, highest byte first, so 9 becomes 0, 0,
  // 0, 9.
  EXPECT_EQ(v.sent.last(cmd::toServer::PLAYER_INFO), (ByteArray{0, 0, 0, 9}));
  auto mine = std::make_shared<Item>();
  // The item sits at position 0 but has indexUI 4, the number sent in the removal. A handler that
  // took the byte for a position would leave the offer full.
  mine->indexUI = 4;
  w.tradeOffer.push_back(mine);
  v.dispatch(-86, v.payload().b(2).b(4));
  EXPECT_TRUE(w.tradeOffer.empty());
  // Gold 500 comes first, then one item of template 3 with quantity 2 and a single option, whose
  // param is 9.
  v.dispatch(-86, v.payload().b(6).i(500).b(1).s(3).i(2).b(1).b(7).s(9));
  EXPECT_EQ(w.tradePartnerGold, 500);
  ASSERT_EQ(w.tradePartnerOffer.size(), 1u);
  EXPECT_EQ(w.tradePartnerOffer[0]->itemOption.at(0).param, 9);
  // These sub-actions come without further bytes and must leave the partner in place.
  for (int nothing : {3, 4, 5}) v.dispatch(-86, v.payload().b(nothing));
  EXPECT_EQ(w.tradePartner, 9);
  w.typeTradeOrder = 1;
  v.dispatch(39, v.payload());
  EXPECT_TRUE(v.ui().waitDialog);
  // Ending the trade puts the partner back to -1, the value for none, and closes the panel.
  v.dispatch(-86, v.payload().b(7));
  EXPECT_EQ(w.tradePartner, -1);
  EXPECT_TRUE(v.ui().panel.empty());
}

TEST(HandlerMenu, InformationLinesAndMessageLog) {
  Harness v;
  v.dispatch(-25, v.payload().t("Một"));
  v.dispatch(94, v.payload().t("Hai"));
  EXPECT_EQ(v.map().info1.lines.size(), 2u);
  // An empty first text marks a line without a sender, so "Ba" joins info1. With a name in front,
  // the fields after the text are read as well and the line goes to info2 with the sender's id, 7.
  v.dispatch(92, v.payload().t("").t("Ba"));
  EXPECT_EQ(v.map().info1.last(), "Ba");
  v.dispatch(92, v.payload().t("An").t("Chào").i(7).s(1).s(2).s(3).s(4).s(5).b(2).b(1));
  ASSERT_EQ(v.map().info2.lines.size(), 1u);
  EXPECT_EQ(v.map().info2.lines[0].charId, 7);
  EXPECT_EQ(v.map().info2.lines[0].type, 2);
}

// Message 40 sets up the whole task; 41 and 43 then change only parts of it, so they need the
// state it left.
TEST(HandlerMenu, TaskInfoStepAndProgress) {
  Harness v;
  // Each of the two steps is a text, a byte, a short and a text; the short is the step's map, 6
  // for the second. The last two shorts, 3 and 4, become the counts.
  v.dispatch(40, v.payload().s(12).b(1).t("Nhiệm vụ").t("Chi tiết").b(2).t("a").b(1).s(5).t("x").t("b").b(2).s(6).t("y").s(2).s(3).s(4));
  // Held by reference, so the changes made by 41 and 43 show here without fetching the task again.
  auto& t = v.me()->taskMaint;
  EXPECT_EQ(t.taskId, 12);
  EXPECT_EQ(t.index, 1);
  ASSERT_EQ(t.subNames.size(), 2u);
  EXPECT_EQ(t.subNames[1].mapId, 6);
  EXPECT_EQ(t.counts, (std::vector<int16_t>{3, 4}));
  // The message is empty: the step index simply moves on, from 1 to 2.
  v.dispatch(41, v.payload());
  EXPECT_EQ(t.index, 2);
  v.dispatch(43, v.payload().s(5).s(100).s(200));
  EXPECT_EQ(t.count, 5);
  EXPECT_EQ(v.w().x_hint, 100);
}

// Names arrive in pairs of map and planet and are split into two lists with matching indexes, so
// entry 1 is "Đảo" with "Gió". A refused list has to leave the old names and send no notice.
TEST(HandlerMenu, TransportListIsKeptForTheTravelPanel) {
  Harness v;
  v.dispatch(-91, v.payload().b(2).t("Làng").t("Mây").t("Đảo").t("Gió"));
  EXPECT_EQ(v.w().mapNames, (std::vector<std::string>{"Làng", "Đảo"}));
  EXPECT_EQ(v.w().planetNames[1], "Gió");
  EXPECT_TRUE(v.client.called("mapTransportList"));

  // A count the payload cannot hold, or a negative one, refuses the whole list.
  v.client.calls.clear();
  // Fifty entries are announced but one pair is present.
  v.dispatch(-91, v.payload().b(50).t("Làng").t("Mây"));
  v.dispatch(-91, v.payload().b(-3));
  EXPECT_EQ(v.w().mapNames, (std::vector<std::string>{"Làng", "Đảo"}));
  EXPECT_FALSE(v.client.called("mapTransportList"));
}

// The leading text is the result passed to the features; only the counted strings after it fill
// the list in the panel.
TEST(HandlerMenu, IntrinsicsOpenTheirPanelAndTellTheFeatures) {
  Harness v;
  v.dispatch(112, v.payload().t("Tăng sức đánh +12%").b(1).t("x"));
  EXPECT_EQ(v.w().intrinsics, (std::vector<std::string>{"x"}));
  EXPECT_EQ(v.ui().panel, "intrinsic");
  EXPECT_TRUE(v.client.called("intrinsicResult Tăng sức đánh +12%"));
}

// Each of the three messages reaches the features under its own name. The text of 93 is also kept
// in chatVip.
TEST(HandlerMenu, NoticesForTheFeatures) {
  Harness v;
  v.dispatch(98, v.payload().t("Chúc mừng"));
  v.dispatch(93, v.payload().t("BOSS Rồng Lửa vừa xuất hiện"));
  v.dispatch(-25, v.payload().t("Một"));
  EXPECT_TRUE(v.client.called("modNotice Chúc mừng"));
  EXPECT_TRUE(v.client.called("systemNotice BOSS Rồng Lửa vừa xuất hiện"));
  EXPECT_EQ(v.w().chatVip.back(), "BOSS Rồng Lửa vừa xuất hiện");
  EXPECT_TRUE(v.client.called("infoLine Một"));
}

// The calls are compared as one list because their order counts: the features hear the alert
// first, the old dialog closes before the new one is shown, and the login wait ends last.
TEST(HandlerLogin, ServerAlertShowsItsTextAndEndsTheWaits) {
  Harness v;
  v.w().isLoadingMap = true;
  v.dispatch(-26, v.payload().t("Bạn KHÔNG ĐỦ vàng"));
  EXPECT_FALSE(v.w().isLoadingMap);
  EXPECT_EQ(v.ui().okDialog, "Bạn KHÔNG ĐỦ vàng");
  EXPECT_EQ(v.client.calls, (std::vector<std::string>{"serverAlert Bạn KHÔNG ĐỦ vàng", "closeDialog",
                                                      "showOk Bạn KHÔNG ĐỦ vàng", "endLoginWait"}));
}

// A stored AdminLink of 1 makes the client pass over the server's list: no default link, no
// getServerList call. With 0 the same text is taken. CanNapTien matches the last byte, 0 and then
// 1.
TEST(HandlerLogin, ServerListRespectsTheAdminLink) {
  Harness v;
  v.records().saveRMSInt("AdminLink", 1);
  v.dispatch(-29, v.sub(2).t("Kovara:1.2.3.4:14445").b(1).b(0));
  EXPECT_TRUE(v.w().linkDefault.empty());
  EXPECT_FALSE(v.w().CanNapTien);
  EXPECT_EQ(v.records().loadRMSInt("AdminLink"), 1);
  EXPECT_TRUE(v.client.named("getServerList").empty());

  v.records().saveRMSInt("AdminLink", 0);
  v.dispatch(-29, v.sub(2).t("Kovara:1.2.3.4:14445").b(1).b(1));
  EXPECT_EQ(v.w().linkDefault, "Kovara:1.2.3.4:14445");
  EXPECT_TRUE(v.w().CanNapTien);
  // After the accepted list the record is 1 again, the value that made the client pass over the
  // first one.
  EXPECT_EQ(v.records().loadRMSInt("AdminLink"), 1);
  EXPECT_TRUE(v.client.called("getServerList Kovara:1.2.3.4:14445"));
}

// A character record is id, name, three shorts and a long, the power. Receiving the list moves the
// stage from Connected to LoggedIn.
TEST(HandlerLogin, CharacterListAndLoginAnswer) {
  Harness v;
  v.c().setStage(Stage::Connected);
  v.dispatch(0, v.payload().b(2).i(1).t("A").s(1).s(2).s(3).l(10).i(2).t("B").s(4).s(5).s(6).l(20));
  ASSERT_EQ(v.w().charList.size(), 2u);
  EXPECT_EQ(v.w().charList[1].power, 20);
  EXPECT_TRUE(v.client.called("showScreen ChooseChar"));
  EXPECT_EQ(v.c().stage(), Stage::LoggedIn);
  // Clearing the calls lets the next comparison list exactly what one message caused.
  v.client.calls.clear();
  v.dispatch(1, v.payload().bo(false).t("Sai mật khẩu"));
  EXPECT_EQ(v.ui().okDialog, "Sai mật khẩu");
  EXPECT_EQ(v.client.calls, (std::vector<std::string>{"showOk Sai mật khẩu", "loginRefused"}));
  v.client.calls.clear();
  // A positive answer carries no text. The client forgets the temporary account, closes the
  // session and then logs in, in that order.
  v.dispatch(1, v.payload().bo(true));
  EXPECT_EQ(v.client.calls, (std::vector<std::string>{"forgetTemporaryAccount", "closeSession", "doLogin"}));
}

// Four version bytes are followed by a flag. With 1 the saved account and password are removed;
// with 0 the account stays.
TEST(HandlerLogin, DataVersionsAndTheSavedAccountFlag) {
  Harness v;
  Rms& rms = v.records();
  rms.saveRMSString("acc", "an");
  rms.saveRMSString("pass", "secret");
  // Switched on by hand so that the check below shows the message turning it off.
  v.map().isAutoPlay = true;
  v.dispatch(-28, v.sub(4).b(3).b(4).b(5).b(6).b(1));
  EXPECT_FALSE(v.map().isAutoPlay);
  EXPECT_EQ(v.map().vsData, 3);
  EXPECT_EQ(v.map().vsItem, 6);
  // The record must be gone, not merely blank: a stored empty string would still count as present
  // here.
  EXPECT_FALSE(rms.loadRMSString("acc"));
  EXPECT_FALSE(rms.loadRMSString("pass"));

  rms.saveRMSString("acc", "an");
  v.dispatch(-28, v.sub(4).b(3).b(4).b(5).b(6).b(0));
  EXPECT_EQ(rms.loadRMSString("acc").value_or(""), "an");
  // Calls are not cleared between the two messages, so this count and the next are totals over
  // both.
  EXPECT_EQ(v.client.named("forgetTemporaryAccount").size(), 1u) << "only for a saved account";
  EXPECT_EQ(v.client.named("savePass").size(), 2u);
}

TEST(HandlerLogin, LoginQueueWaits) {
  Harness v;
  // A fixed clock makes the stored time exact: 777 beside the 45 taken from the message.
  mSystem::setClock([] { return int64_t{777}; });
  v.dispatch(122, v.payload().s(45));
  // The clock is shared by the whole process, so it is reset before the checks and no later test
  // runs at 777.
  mSystem::setClock({});
  EXPECT_EQ(v.w().timeLogin, 45);
  EXPECT_EQ(v.w().lastTimeLogin, 777);
}

}  // namespace
}  // namespace kvo::test::dispatch

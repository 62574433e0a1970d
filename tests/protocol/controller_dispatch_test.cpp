// The dispatcher: Controller2 first, the base table, the container commands, the voice
// command per variant, error reporting and the connection callbacks.
#include <gtest/gtest.h>

#include "handler_fixture.h"
#include "protocol/Controller2.h"
#include "voice/IVoiceNet.h"

namespace kvo::test::dispatch {
namespace {

int g_baseCalls = 0;
void countingBase(Controller&, Message&) { ++g_baseCalls; }
void throwing(Controller&, Message&) { throw std::runtime_error("boom"); }

TEST(ControllerDispatch, Controller2CommandsNeverReachTheBaseTable) {
  Variant v;
  v.meAs(7);
  for (int8_t cmd : {int8_t{-103}, int8_t{-101}, int8_t{122}}) v.c().tables().main.add(cmd, "spy", &countingBase);
  g_baseCalls = 0;

  v.dispatch(-103, v.payload().b(1).i(7).b(3));  // a character's flag
  v.dispatch(-101, v.payload().t("guest123"));
  v.dispatch(122, v.payload().s(30));

  EXPECT_EQ(g_baseCalls, 0);
  EXPECT_EQ(v.me()->cFlag, 3);
  EXPECT_EQ(v.w().temporaryAccount, "guest123");
  std::vector<std::string> names;
  for (const auto& r : v.ui().requests) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"connectIfNeeded", "saveTemporaryAccount", "setClientType", "login"}));
  EXPECT_EQ(v.ui().requests.back().text, "guest123");
  EXPECT_EQ(v.w().timeLogin, 30);
}

class RecordingVoice : public IVoiceNet {
 public:
  void onServerVoice(Message& msg) override {
    ++calls;
    type = msg.reader().readByte();
  }
  int calls = 0;
  int type = -1;
};

TEST(ControllerDispatch, VoiceMessagesGoToTheVoiceLayerInVariantOneOnly) {
  RecordingVoice voice1, voice2;
  Variant v1(TabType::Tab1), v2(TabType::Tab2);
  v1.c().setVoiceNet(&voice1);
  v2.c().setVoiceNet(&voice2);

  v1.dispatch(115, v1.payload().b(4));
  v2.dispatch(115, v2.payload().b(4));

  EXPECT_EQ(voice1.calls, 1);
  EXPECT_EQ(voice1.type, 4);
  EXPECT_EQ(voice2.calls, 0);
}

TEST(ControllerDispatch, AFailingHandlerIsReportedAndTheNextMessageIsHandled) {
  Variant v;
  DispatchLog log;
  v.addChar(5);
  v.c().tables().main.add(99, "throwing", &throwing);

  v.dispatch(99, v.payload());
  v.dispatch(-7, v.payload().i(5));      // too short: the reader fails
  v.dispatch(-7, v.payload().i(5).s(40).s(50));

  EXPECT_TRUE(log.contains("[LOI NONG] Controller.onMessage cmd=99 | boom"));
  EXPECT_TRUE(log.contains("[LOI NONG] Controller.onMessage cmd=-7 |"));
  auto ch = v.map().findCharInMap(5);
  ASSERT_EQ(ch->vMovePoints.size(), 1);
  EXPECT_EQ(ch->vMovePoints.elementAt(0).xEnd, 40);
}

TEST(ControllerDispatch, SubCommandErrorsUseTheirOwnTexts) {
  Variant v;
  DispatchLog log;
  v.dispatch(-28, v.sub(20));     // -28/20 without its byte
  v.dispatch(-30, v.sub(8));      // -30/8 without its id
  v.dispatch(-29, v.payload());   // no sub-command byte at all: swallowed

  EXPECT_TRUE(log.contains("[LOI NONG] LOI TAI messageNotMap + 20"));
  EXPECT_TRUE(log.contains("[LOI NONG] Loi tai Sub : 8"));
  EXPECT_FALSE(log.contains("Controller.onMessage cmd=-29"));
}

TEST(ControllerDispatch, UnknownCommandsAndSubCommandsAreIgnored) {
  Variant v;
  DispatchLog log;
  v.dispatch(126, v.payload().b(1));
  v.dispatch(-28, v.sub(99));
  v.dispatch(-30, v.sub(120));
  EXPECT_FALSE(log.contains("LOI NONG"));
}

TEST(ControllerDispatch, ConnectionCallbacksOnlySetTheFlags) {
  Variant v;
  v.c().onConnectOK(true);
  v.c().onConnectionFail(false);
  EXPECT_TRUE(v.c().isConnectOK);
  EXPECT_TRUE(v.c().isConnectionFail);
  EXPECT_FALSE(v.c().isMain);
  v.c().onDisconnected(true);
  EXPECT_TRUE(v.c().isDisconnected);
  EXPECT_TRUE(v.c().isMain);
}

}  // namespace
}  // namespace kvo::test::dispatch

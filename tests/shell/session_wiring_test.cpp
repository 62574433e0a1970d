// A variant's two sessions as its Main wires them: the controller's flags, the requests on
// the main session, the state dump, the shared read options and the voice messages.
#include <gtest/gtest.h>

#include "protocol/Controller.h"
#include "protocol/Service.h"
#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"
#include "protocol/support/LoopbackPeer.h"
#include "protocol/support/SessionTestKit.h"
#include "shell/SessionWiring.h"
#include "shell/VariantClient.h"
#include "shell/support/HeadlessVariant.h"
#include "game/FeatureRegistry.h"
#include "wire/Commands.h"

namespace kvo::test {
namespace {

TEST(SessionWiring, VariantSessionsRaiseTheControllerFlagsAndDumpTheirState) {
  HeadlessVariant v;
  Main* main_ = v.main.get();
  Controller& controller = main_->controller();
  int closedPort;
  { test::LoopbackPeer gone; closedPort = gone.port(); }
  main_->sessionME2().connect("127.0.0.1", closedPort);
  ASSERT_TRUE(test::eventually([&] { return controller.isConnectionFail.load(); }));
  EXPECT_FALSE(controller.isMain.load());
  controller.isConnectionFail = false;

  test::LoopbackPeer peer;
  Session_ME& session = main_->sessionME();
  session.connect("127.0.0.1", peer.port());
  ASSERT_TRUE(test::eventually([&] { return controller.isConnectOK.load(); }));
  EXPECT_TRUE(controller.isMain.load());
  ASSERT_TRUE(peer.waitKeyed());
  main_->service().chat("a");  // the variant's requests go out on its main session
  auto got = peer.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->command, 44);
  // The sender counts a message after its write returns, which may be after the peer read it.
  ASSERT_TRUE(test::eventually([&] { return session.sendByteCount.load() >= 5; }));

  const nlohmann::json state = sessionsDumpState(session, main_->sessionME2());
  EXPECT_TRUE(state["main"]["connected"].get<bool>());
  EXPECT_FALSE(state["main"]["connecting"].get<bool>());
  EXPECT_EQ(state["main"]["pingMs"].get<int>(), -1);
  EXPECT_GE(state["main"]["bytesSent"].get<int>(), 5);
  EXPECT_GT(state["main"]["bytesReceived"].get<int>(), 0);
  EXPECT_FALSE(state["second"]["connected"].get<bool>());
  EXPECT_FALSE(state["second"].contains("pingMs"));

  peer.closeClient();
  ASSERT_TRUE(test::eventually([&] {
    return controller.isDisconnected.load() || controller.isConnectionFail.load();
  }));
  EXPECT_TRUE(controller.isMain.load());
}

TEST(SessionWiring, BothSessionsReadLongsTheSameWay) {
  HeadlessVariant v;
  v.main->sessionME().readOptions().longAsInt = true;
  EXPECT_TRUE(v.main->sessionME2().readOptions().longAsInt);
  EXPECT_EQ(&v.main->sessionME().readOptions(), &v.main->sessionME2().readOptions());
}

// Stands for voice chat: takes the voice messages of the variant it was added to.
class RecordingVoice final : public Feature {
 public:
  std::string_view name() const override { return "Voice"; }
  bool onEvent(const GameEvent& event) override {
    const auto* voice = std::get_if<event::VoiceMessage>(&event);
    if (voice == nullptr) return false;
    payloads.push_back(voice->payload);
    return true;
  }
  std::vector<ByteArray> payloads;
};

TEST(SessionWiring, VoiceMessagesGoWholeToTheVariantsVoiceFeature) {
  RecordingVoice voice;
  HeadlessVariant v1({}, {}, TabType::Tab1), v2({}, {}, TabType::Tab2);
  v1.main->features().add(voice);
  for (HeadlessVariant* v : {&v1, &v2}) {
    Message msg(cmd::VOICE, ByteArray{4, 1, 2});
    v->main->controller().onMessage(msg);  // variant 2 has no voice feature: dropped
  }
  EXPECT_EQ(voice.payloads, (std::vector<ByteArray>{{4, 1, 2}}));
  v1.main->features().remove(voice);
}

}  // namespace
}  // namespace kvo::test

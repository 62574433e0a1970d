#include "e2e/support/HostileFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Engine.h"
#include "protocol/Service.h"
#include "protocol/Session_ME.h"
#include "shell/ServerListScreen.h"
#include "world/Char.h"
#include "world/World.h"

namespace kvo::test {

void HostileFixture::TearDown() {
  relay.reset();
  PlayFixture::TearDown();
}

void HostileFixture::enterThroughRelay() {
  startServer();
  relay = std::make_unique<HostileRelay>(ports.tcp);
  ports.tcp = relay->port();
  startClient();
  reachServerScreen(v1());
  pressServerButton(v1(), ServerListScreen::CHOI);
  createAndEnter(v1(), "Khách Lạ");
  ASSERT_TRUE(onScreen(v1(), "GameScr"));
  ASSERT_TRUE(relay->keyed());
}

bool HostileFixture::keepsPlaying(int maxMs) {
  static int line = 0;
  const std::string text = "vẫn chơi " + std::to_string(++line);
  Main& m = v1();
  // Said again each second: after a flood of chat the server lets a line through only once
  // the speaker's limit has room again.
  auto next = std::chrono::steady_clock::now();
  return runUntil(
      [&] {
        if (std::chrono::steady_clock::now() >= next) {
          m.service().chat(text);
          next += std::chrono::seconds(1);
        }
        return m.world().myChar && m.world().myChar->chatPopup == text;
      },
      maxMs);
}

size_t HostileFixture::runWhileFlooding(const std::function<void()>& eachFrame) {
  const size_t start = residentBytes();
  size_t peak = 0;
  // The flood has ended once the relay sent it and the client has taken it all in: its
  // queue stays empty and no byte arrives for a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int quiet = 0;
  int received = -1;
  while (quiet < 25 && std::chrono::steady_clock::now() < deadline) {
    frames();
    if (eachFrame) eachFrame();
    peak = std::max(peak, growthSince(start));
    if (relay->flooding()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(Engine::FIXED_STEP_MS));
      continue;
    }
    const int now = v1().sessionME().recvByteCount.load();
    quiet = now == received && v1().sessionME().pendingReceive() == 0 ? quiet + 1 : 0;
    received = now;
  }
  return peak;
}

size_t HostileFixture::growthSince(size_t start) {
  const size_t now = residentBytes();
  return now > start ? now - start : 0;
}

void HostileFixture::expectBounded(size_t growth, size_t bound, const std::string& what) {
  if (underAddressSanitizer()) return;
  EXPECT_LT(growth, bound) << what << ": resident memory grew by " << growth / 1024 << " KiB";
}

}  // namespace kvo::test

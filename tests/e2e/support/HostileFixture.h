#pragma once
// The whole client playing through a hostile relay in front of the real local server: it
// logs a new guest in and enters the first map, then the relay floods it while the test
// runs frames and watches what the flood costs.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "e2e/support/HostileRelay.h"
#include "e2e/support/PlayFixture.h"

namespace kvo::test {

class HostileFixture : public PlayFixture {
 protected:
  void TearDown() override;

  // Server, relay and client; ends on the game screen of variant 1.
  void enterThroughRelay();
  // A chat line goes through the server and comes back above the own character.
  bool keepsPlaying(int maxMs = 30000);
  // Runs frames at the game's real pace (50 a second, so the flood outruns the 400 messages a
  // frame takes) while the relay floods, then as fast as they go until the client has taken
  // in the whole flood, calling eachFrame after every frame; returns the largest growth of
  // resident memory over what it was at the start.
  size_t runWhileFlooding(const std::function<void()>& eachFrame = {});
  // Growth of resident memory since start (a residentBytes() reading).
  static size_t growthSince(size_t start);
  // The growth stays below bound (not judged under AddressSanitizer, whose quarantine keeps
  // what was freed).
  static void expectBounded(size_t growth, size_t bound, const std::string& what);

  std::unique_ptr<HostileRelay> relay;
};

}  // namespace kvo::test

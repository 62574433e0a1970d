/*
 * Gives tests a voice server and a session they drive by hand. Tests take the server from
 * sharedVoiceServer; a probe hands its session the steady clock on each round of pollUntil, and
 * what the server says arrives through the listener methods and is kept in the probe's fields.
 * moveInto builds on both: it asks for the move, then polls until those records or the session's
 * own user settle the matter.
 */
#include "voice/support/MurmurProbe.h"

#include <gtest/gtest.h>

#include <thread>

namespace kvo::test {

int64_t steadyNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

murmur::VoiceServerProcess& sharedVoiceServer() {
  static murmur::VoiceServerProcess server;
  // Checked on every call, so after a failed start the next caller tries again, and gets the
  // stopped server if that fails too.
  if (!server.running()) {
    try {
      server.start();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "murmurd did not start (./dev.sh installs mumble-server): " << e.what();
    }
  }
  return server;
}

MurmurProbe::MurmurProbe(const murmur::VoiceServerAddress& address, const std::string& name,
                         std::vector<std::string> tokens, const murmur::ControlChannelOptions& options)
    : session(std::make_unique<murmur::ServerSession>(address, options, murmur::Credentials{name, "", std::move(tokens)},
                                                      *this, steadyNowMs())) {}

bool MurmurProbe::pollUntil(const std::function<bool()>& pred, int timeoutMs) {
  const int64_t end = steadyNowMs() + timeoutMs;
  for (;;) {
    session->poll(steadyNowMs());
    if (pred()) return true;
    // The deadline comes after pred, so even a timeout of 0 polls and checks once.
    if (steadyNowMs() >= end) return false;
    session->waitForActivity(20);
  }
}

bool MurmurProbe::moveInto(uint32_t channelId, int timeoutMs) {
  session->moveTo(channelId);
  // Counted before polling, so a denial left from an earlier move doesn't end this wait. A denial
  // or a close does end it early, hence the second look at the channel below.
  const size_t deniedBefore = denied.size();
  return pollUntil(
             [&] {
               const auto* me = session->ownUser();
               return (me && me->channel == channelId) || denied.size() > deniedBefore || closedReason;
             },
             timeoutMs) &&
         session->ownUser() && session->ownUser()->channel == channelId;
}

}  // namespace kvo::test

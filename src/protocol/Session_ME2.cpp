/*
 * Opens the second connection, at most one attempt per NHIP_NOI_MS, and moves it forward on each
 * update. A held pass skips only the dispatch, and unlike Session_ME no frame count here ends the
 * hold.
 */
#include "protocol/Session_ME2.h"

#include "platform/base/mSystem.h"

namespace kvo {

Session_ME2::Session_ME2(SessionHost host) : GameSession(std::move(host), false) {}

Session_ME2::~Session_ME2() { shutdown(); }

void Session_ME2::connect(const std::string& host, int port) {
  if (connected || connecting) return;
  const int64_t now = mSystem::currentTimeMillis();
  if (now < timeWaitConnect) return;
  timeWaitConnect = now + NHIP_NOI_MS;
  setTarget(host, port);
  cleanNetwork();
  mSystem::debug("host: " + host + ":" + std::to_string(port));
  startAttempt(GiaoThucMang::TCP, false, false);
}

void Session_ME2::update() {
  checkDeadlines(false);
  deliverKeyInfo();
  if (!dispatchHeld()) dispatch(MAX_PACKET_MOI_KHUNG_HINH);
  reapWorkers();
}

}  // namespace kvo

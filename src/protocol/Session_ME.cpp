/*
 * Drives the main connection through repeated calls: connect picks an endpoint and starts an
 * attempt, and update then checks deadlines, hands over the key, reads, pings and dispatches. One
 * ping at a time is in flight: nhipPing sends it, nhanPong turns its answer into pingMs_, and
 * resetPing forgets it.
 */
#include "protocol/Session_ME.h"

#include <algorithm>
#include <cstdint>

#include "net/NetConfig.h"
#include "platform/base/mSystem.h"

namespace kvo {

Session_ME::Session_ME(SessionHost host) : GameSession(std::move(host), true) {}

Session_ME::~Session_ME() { shutdown(); }

// host and port change only when LayWss supplies an address. Without one a web build fails, while
// other builds fall back to TCP on the endpoint they were given.
bool Session_ME::chooseEndpoint(std::string& host, int& port) {
  NetConfig::Nap();
  giaoThuc = NetConfig::GiaoThuc();
  laWeb = NetConfig::LaWeb();
  if (giaoThuc != GiaoThucMang::WSS) return true;
  std::string wsHost;
  int wsPort = 0;
  const int entry = env_.ipSelect ? env_.ipSelect() : 0;
  if (NetConfig::LayWss(entry, host, wsHost, wsPort)) {
    host = wsHost;
    port = wsPort;
    return true;
  }
  if (laWeb) {
    mSystem::warn("Không dựng được địa chỉ WebSocket cho máy chủ " + host + ":" +
                 std::to_string(port) + " - xem Management.IpServer và NetConfig.IpServerWss");
    return false;
  }
  giaoThuc = GiaoThucMang::TCP;
  return true;
}

void Session_ME::connect(const std::string& hostIn, int portIn) {
  const int64_t now = mSystem::currentTimeMillis();
  if (connecting && now - mocBatDauNoi > HAN_NOI) cleanNetwork();
  if (connected || connecting) return;
  if (now < timeWaitConnect) return;
  // Set before the endpoint is chosen, so a failed choice also waits NHIP_NOI_MS before the next
  // try.
  timeWaitConnect = now + NHIP_NOI_MS;
  if (env_.setTestConnect) env_.setTestConnect(-1);

  std::string host = hostIn;
  int port = portIn;
  if (!chooseEndpoint(host, port)) {
    if (auto* handler = messageHandler.load()) handler->onConnectionFail(isMainSession);
    return;
  }
  setTarget(host, port);
  cleanNetwork();
  mSystem::log("Nối máy chủ: " + (giaoThuc == GiaoThucMang::WSS
                                      ? NetConfig::DungUrl(host, port)
                                      : host + ":" + std::to_string(port)));
  mocBatDauNoi = mSystem::currentTimeMillis();
  startAttempt(giaoThuc, laWeb, true);
}

void Session_ME::update() {
  checkDeadlines(true);
  deliverKeyInfo();
  bomMangKhongLuong();
  nhipPing();
  if (dispatchHeld()) {
    // Held passes 1 to 100 end here without dispatching; pass 101 clears the flag and dispatches,
    // so a hold that nobody lifts still ends.
    if (++stopReadCount <= DISPATCH_HOLD_FRAMES) return;
    env_.isStopReadMessage->store(false);
  }
  stopReadCount = 0;
  dispatch(MAX_PACKET_MOI_KHUNG_HINH);
  reapWorkers();
}

void Session_ME::resetPing() {
  pingMs_ = -1;
  pingOutstanding_ = false;
}

void Session_ME::nhipPing() {
  try {
    if (!connected || !getKeyComplete() || !currentLink()) {
      resetPing();
      return;
    }
    const int64_t now = mSystem::currentTimeMillis();
    if (pingOutstanding_) {
      if (now - mocGuiPing_ > HAN_CHO_PONG) resetPing();
      return;
    }
    if (now < mocPingKe_) return;
    mocGuiPing_ = now;
    // Counted from the send, not the answer: a ping sent at 10000 makes the next one due at 13000,
    // or later while its answer is still awaited.
    mocPingKe_ = now + NHIP_PING;
    pingOutstanding_ = true;
    Message ping(-29);
    ping.writer().writeByte(TIEU_LENH_PING);
    sendMessage(std::move(ping));
    expectAnswer();
  } catch (const std::exception&) {
    resetPing();
  }
}

int32_t Session_ME::pingMs() const {
  const int32_t measured = pingMs_.load();
  if (measured < 0 || !pingOutstanding_) return measured;
  // An answer that is later than the last round trip makes the round trip at least this long.
  const int64_t waited = mSystem::currentTimeMillis() - mocGuiPing_.load();
  // With 80 measured, a wait of 50 still gives 80 and a wait of 300 gives 300.
  return waited > measured ? static_cast<int32_t>(std::min<int64_t>(waited, INT32_MAX)) : measured;
}

void Session_ME::nhanPong() {
  // An answer that comes after resetPing gave up on the ping is ignored.
  if (!pingOutstanding_) return;
  pingMs_ = static_cast<int>(mSystem::currentTimeMillis() - mocGuiPing_);
  pingOutstanding_ = false;
}

void Session_ME::onCleanNetwork() {
  resetPing();
  if (env_.setTestConnect) env_.setTestConnect(0);
}

}  // namespace kvo

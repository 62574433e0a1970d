/*
 * Keeps the voice server's rooms in step with the token sets it is given, from one worker thread
 * that owns the connection. Callers only touch the queue and the results, under lock_:
 * setRoomTokens files a change, run takes the oldest room and applies its change with the lock
 * released, and takeDone hands over the outcomes. Changes still queued when the object is
 * destroyed are not applied.
 */
#include "voiceplane/VoiceServerLink.h"

#include "voice/murmur/VoiceAdmin.h"

namespace kvo::server {

namespace {
constexpr int kAdminTimeoutMs = 8000;
constexpr auto kKeepAliveEvery = std::chrono::seconds(5);
}  // namespace

VoiceServerLink::VoiceServerLink(murmur::VoiceServerAddress address, std::string superUserPassword,
                                 const ServerLog& log, murmur::ControlChannelOptions options)
    : address_(std::move(address)), password_(std::move(superUserPassword)), log_(log), options_(std::move(options)) {
  worker_ = std::thread([this] { run(); });
}

VoiceServerLink::~VoiceServerLink() {
  {
    std::lock_guard guard(lock_);
    // Set under the lock, so the worker cannot miss it between testing its condition and starting
    // to wait.
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void VoiceServerLink::setRoomTokens(uint64_t requestId, const std::string& room, std::vector<std::string> tokens) {
  {
    std::lock_guard guard(lock_);
    // A room has one place in the queue: sets A then B for it, neither applied yet, become one
    // change with B's tokens and both request ids.
    auto [it, fresh] = waiting_.try_emplace(room);
    if (fresh) order_.push_back(room);
    it->second.tokens = std::move(tokens);  // a later set replaces one not applied yet
    if (requestId != 0) it->second.requests.push_back(requestId);
  }
  changed_.notify_all();
}

std::vector<std::pair<uint64_t, bool>> VoiceServerLink::takeDone() {
  std::lock_guard guard(lock_);
  std::vector<std::pair<uint64_t, bool>> taken;
  taken.swap(done_);
  return taken;
}

bool VoiceServerLink::ensureConnected() {
  if (admin_ && admin_->connected()) return true;
  // The channel ids were learned over the lost connection, so they are asked for again.
  channels_.clear();
  try {
    admin_ = std::make_unique<murmur::VoiceAdmin>(address_, password_, options_);
    admin_->connect(kAdminTimeoutMs);
    admin_->denySpeakInRoot(kAdminTimeoutMs);
    if (!up_) log_.info("voice server " + murmur::formatVoiceServerUrl(address_) + " answers again");
    up_ = true;
    return true;
  } catch (const std::exception& e) {
    if (up_) log_.warn(std::string("voice server unreachable: ") + e.what());
    admin_.reset();
    up_ = false;
    return false;
  }
}

bool VoiceServerLink::apply(const std::string& room, const std::vector<std::string>& tokens) {
  // A connection that went down unnoticed fails the first try; the change is never dropped
  // for that, since a token left in place would still let its old holder in.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ensureConnected()) return false;
    try {
      auto it = channels_.find(room);
      if (it == channels_.end()) it = channels_.emplace(room, admin_->ensureRoomChannel(room, kAdminTimeoutMs)).first;
      admin_->setRoomTokens(it->second, tokens, kAdminTimeoutMs);
      return true;
    } catch (const std::exception& e) {
      log_.warn("voice room " + room + " not updated: " + e.what());
      admin_.reset();  // connect afresh
    }
  }
  return false;
}

void VoiceServerLink::run() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    if (order_.empty()) {
      if (!changed_.wait_for(guard, kKeepAliveEvery, [this] { return stopping_ || !order_.empty(); })) {
        guard.unlock();
        if (admin_) admin_->keepAlive();
        guard.lock();
      }
      continue;
    }
    const std::string room = order_.front();
    order_.pop_front();
    Change change = std::move(waiting_[room]);
    waiting_.erase(room);
    // apply can block for seconds; holding the lock would stall the event loop in setRoomTokens
    // and takeDone.
    guard.unlock();
    const bool ok = apply(room, change.tokens);
    guard.lock();
    // Each merged request gets the outcome of the one set applied.
    for (uint64_t id : change.requests) done_.emplace_back(id, ok);
  }
}

}  // namespace kvo::server

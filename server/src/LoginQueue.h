#pragma once
// The optional login queue (--login-queue): the first login of an account waits the set
// number of seconds, the client counts them down and logs in again.
#include <cstdint>
#include <map>
#include <string>

namespace kvo::server {

class LoginQueue {
 public:
  explicit LoginQueue(int seconds) : waitMs_(seconds * 1000LL) {}

  // Seconds the login of this account must still wait (0: go on). The first call starts the
  // wait; a call at most 250 ms before its end lets the login through.
  int secondsLeft(const std::string& account, int64_t now);
  // Forgets waits that ended a minute ago or longer, so an account that never came back
  // starts a new wait.
  void prune(int64_t now);
  size_t size() const { return due_.size(); }

 private:
  int64_t waitMs_;
  std::map<std::string, int64_t> due_;  // lower-cased account -> when its login may proceed
};

}  // namespace kvo::server

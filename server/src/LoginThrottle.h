#pragma once
// Growing delays after failed logins, per account name and per source address: the answer
// to a login comes late rather than the connection being closed (a closed connection sends
// the player to the "server down" question). The first few failures cost nothing, then
// each one doubles the wait up to a ceiling; a quiet spell forgets them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kvo::server {

struct LoginThrottleRules {
  int freeFailures = 5;
  int64_t firstDelayMs = 250;
  int64_t maxDelayMs = 15000;
  int64_t forgetAfterMs = 15 * 60 * 1000;
  size_t maxTracked = 100000;  // names and addresses each; the oldest are forgotten first
};

class LoginThrottle {
 public:
  explicit LoginThrottle(LoginThrottleRules rules) : rules_(rules) {}

  // When the answer to an attempt starting now may go out (now or later). Attempts from one
  // address or on one account that is being throttled take turns: each books the next slot.
  int64_t bookAnswer(const std::string& accountKey, const std::string& address, int64_t now);
  // The attempt answered at `at` failed, or succeeded.
  void failed(const std::string& accountKey, const std::string& address, int64_t at);
  void succeeded(const std::string& accountKey);
  // Forgets what went quiet; bounds the memory.
  void prune(int64_t now);

  int64_t delayAfter(int failures) const;
  size_t tracked() const { return accounts_.size() + addresses_.size(); }

 private:
  struct Entry {
    int failures = 0;
    int64_t next = 0;  // earliest time the next answer may leave
    int64_t last = 0;  // last failure
  };
  using Table = std::map<std::string, Entry>;
  int64_t book(Table& t, const std::string& key, int64_t at);
  void fail(Table& t, const std::string& key, int64_t at);
  void prune(Table& t, int64_t now);

  LoginThrottleRules rules_;
  Table accounts_, addresses_;
};

}  // namespace kvo::server

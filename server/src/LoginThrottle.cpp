/*
 * Slows down login answers by counting failures in two tables, one keyed by account and one by
 * address. bookAnswer reserves a slot in both, failed raises both counts, and succeeded clears
 * only the account's, so the address keeps its own. The caller passes in every time, in
 * milliseconds.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <vector>

namespace kvo::server {

int64_t LoginThrottle::delayAfter(int failures) const {
  if (failures <= rules_.freeFailures) return 0;
  // With the default rules failure 6 costs 250 ms, failure 7 costs 500, and failure 12 comes to
  // 16000, held at 15000. The cap of 40 keeps the shift count below the width of int64_t.
  const int doublings = std::min(failures - rules_.freeFailures - 1, 40);
  return std::min(rules_.maxDelayMs, rules_.firstDelayMs << doublings);
}

int64_t LoginThrottle::book(Table& t, const std::string& key, int64_t at) {
  // Looked up without inserting, so a key with no failures gets no entry.
  const auto found = t.find(key);
  if (found == t.end()) return at;
  Entry& e = found->second;
  const int64_t delay = delayAfter(e.failures);
  if (delay == 0) return at;
  const int64_t when = std::max(at, e.next);
  e.next = when + delay;
  return when;
}

int64_t LoginThrottle::bookAnswer(const std::string& accountKey, const std::string& address, int64_t now) {
  // The account's turn first, then the address's turn at or after it.
  return book(addresses_, address, book(accounts_, accountKey, now));
}

void LoginThrottle::fail(Table& t, const std::string& key, int64_t at) {
  Entry& e = t[key];
  ++e.failures;
  e.last = at;
  e.next = std::max(e.next, at + delayAfter(e.failures));
}

void LoginThrottle::failed(const std::string& accountKey, const std::string& address, int64_t at) {
  fail(accounts_, accountKey, at);
  fail(addresses_, address, at);
}

void LoginThrottle::succeeded(const std::string& accountKey) { accounts_.erase(accountKey); }

void LoginThrottle::prune(Table& t, int64_t now) {
  std::erase_if(t, [&](const auto& item) { return now - item.second.last > rules_.forgetAfterMs && now >= item.second.next; });
  if (t.size() <= rules_.maxTracked) return;
  std::vector<std::pair<int64_t, const std::string*>> byAge;
  byAge.reserve(t.size());
  for (const auto& [key, e] : t) byAge.emplace_back(e.last, &key);
  const size_t excess = t.size() - rules_.maxTracked;
  // Moves the entries with the oldest last failure to the front, without a full sort.
  std::nth_element(byAge.begin(), byAge.begin() + static_cast<long>(excess), byAge.end());
  std::vector<std::string> gone;
  // Copied because byAge points at keys inside the map, which erasing destroys.
  for (size_t i = 0; i < excess; ++i) gone.push_back(*byAge[i].second);
  for (const auto& key : gone) t.erase(key);
}

void LoginThrottle::prune(int64_t now) {
  prune(accounts_, now);
  prune(addresses_, now);
}

}  // namespace kvo::server

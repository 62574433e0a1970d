/*
 * Keeps charged pictures within a byte limit by evicting the oldest charge first; the map, the age
 * list and the byte total change together.
 */
#include "protocol/PictureBudget.h"

#include <vector>

namespace kvo {

void PictureBudget::charge(const Slot& slot, size_t bytes) {
  // Charging a slot again replaces its old size and makes it the newest.
  release(slot);
  ages_.push_back(slot);
  entries_.emplace(slot, Entry{bytes, std::prev(ages_.end())});
  bytes_ += bytes;
  // The slot just charged is never evicted, even when it alone exceeds the limit.
  while (bytes_ > maxBytes_ && ages_.front() != slot) {
    const Slot oldest = ages_.front();
    release(oldest);
    evict_(oldest);
  }
}

void PictureBudget::release(const Slot& slot) {
  const auto it = entries_.find(slot);
  if (it == entries_.end()) return;
  bytes_ -= it->second.bytes;
  ages_.erase(it->second.age);
  entries_.erase(it);
}

void PictureBudget::releaseTable(Table table) {
  // Collected first, because release erases from the map being walked.
  std::vector<Slot> gone;
  for (const auto& [slot, entry] : entries_) {
    if (slot.table == table) gone.push_back(slot);
  }
  for (const Slot& slot : gone) release(slot);
}

}  // namespace kvo

#pragma once
// A byte budget over the pictures a server sent (icons, effects, monster templates, pictures
// by name, background items): each stored picture is charged with its decoded size, and
// once the total passes the budget the least recently stored ones are evicted from their
// tables. A server may send any number of pictures; the client keeps only so many bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <string>

namespace kvo {

class PictureBudget {
 public:
  enum class Table : uint8_t { Icon, Effect, MobTemplate, ByName, BgItem };
  struct Slot {
    Table table;
    std::string key;
    auto operator<=>(const Slot&) const = default;
  };
  // Removes the slot's picture from its table.
  using Evict = std::function<void(const Slot&)>;

  PictureBudget(size_t maxBytes, Evict evict) : maxBytes_(maxBytes), evict_(std::move(evict)) {}

  // The slot now holds bytes (whatever it held before is forgotten); older slots are
  // evicted until the total fits again. The slot itself is never evicted here.
  void charge(const Slot& slot, size_t bytes);
  // The slot was emptied by its table.
  void release(const Slot& slot);
  void releaseTable(Table table);
  size_t bytes() const { return bytes_; }
  size_t maxBytes() const { return maxBytes_; }

 private:
  struct Entry {
    size_t bytes;
    std::list<Slot>::iterator age;
  };
  size_t maxBytes_;
  Evict evict_;
  size_t bytes_ = 0;
  std::list<Slot> ages_;  // oldest first
  std::map<Slot, Entry> entries_;
};

}  // namespace kvo

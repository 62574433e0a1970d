/*
 * Counts what each server has stored and evicts its oldest records so that a new one fits the
 * quota. entries_ holds the order, byRecord_ finds an entry by record name, and uses_ and
 * serverAges_ carry totals and order per server; add and forget keep the four in step. store,
 * records and bytes call refresh before using any count, so a wipe of the store is noticed. store
 * then drops the replaced entry, makes room, saves the index and writes the record.
 */
#include "storage/ResourceQuota.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/mSystem.h"
#include "storage/Rms.h"

namespace kvo {
namespace {

constexpr uint8_t INDEX_VERSION = 1;

bool safeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// The index: version byte, entry count (u32), then per entry the server and the record
// (u16 length and bytes each) and the byte count (u64), all big-endian, oldest first.
class IndexWriter {
 public:
  void u8(uint8_t v) { out.push_back(static_cast<int8_t>(v)); }
  // Writes the low bytes of v, highest first: un(300, 2) gives 1 and 44.
  void un(uint64_t v, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) u8(static_cast<uint8_t>(v >> shift));
  }
  void text(const std::string& s) {
    un(s.size(), 2);
    out.insert(out.end(), s.begin(), s.end());
  }
  ByteArray out;
};

class IndexReader {
 public:
  explicit IndexReader(const ByteArray& in) : in_(in) {}
  uint64_t un(int bytes) {
    // at_ never passes the end, so this subtraction cannot wrap.
    if (in_.size() - at_ < static_cast<size_t>(bytes)) throw std::runtime_error("index cut short");
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(in_[at_++]);
    return v;
  }
  std::string text() {
    const size_t n = un(2);
    if (in_.size() - at_ < n) throw std::runtime_error("index cut short");
    std::string s(in_.begin() + static_cast<long>(at_), in_.begin() + static_cast<long>(at_ + n));
    at_ += n;
    return s;
  }

 private:
  const ByteArray& in_;
  size_t at_ = 0;
};

}  // namespace

ResourceQuota::ResourceQuota(Rms& rms, Limits limits) : rms_(rms), limits_(limits) {}

bool ResourceQuota::tenAnToan(std::string_view name) {
  return !name.empty() && name.size() <= MAX_TEN && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), safeChar);
}

// The wipe count is taken before loading, so a wipe that comes during the load still shows as a
// difference next time.
void ResourceQuota::refresh() {
  const uint64_t wipes = rms_.kho().soLanXoaHet.load();
  if (loaded_ && wipes == wipes_) return;
  wipes_ = wipes;
  loaded_ = true;
  load();
}

// Entries go through add in stored order, which rebuilds the totals and server ages along with the
// list. A record listed twice ends the load, since byRecord_ can point at only one entry.
void ResourceQuota::load() {
  entries_.clear();
  byRecord_.clear();
  uses_.clear();
  serverAges_.clear();
  const OptionalBytes stored = rms_.loadRMS(INDEX_RECORD);
  if (!stored) return;
  try {
    IndexReader in(*stored);
    if (in.un(1) != INDEX_VERSION) throw std::runtime_error("unknown index version");
    const uint64_t count = in.un(4);
    for (uint64_t i = 0; i < count; ++i) {
      Entry e;
      e.server = in.text();
      e.record = in.text();
      e.bytes = in.un(8);
      if (byRecord_.count(e.record)) throw std::runtime_error("record listed twice");
      add(std::move(e));
    }
  } catch (const std::exception& ex) {
    // What is listed so far stays counted; the rest of the store is left as it is.
    mSystem::log("ResourceQuota: index damaged (" + std::string(ex.what()) + "), kept " +
                 std::to_string(entries_.size()) + " entries");
  }
}

void ResourceQuota::save() {
  IndexWriter out;
  out.u8(INDEX_VERSION);
  out.un(entries_.size(), 4);
  for (const Entry& e : entries_) {
    out.text(e.server);
    out.text(e.record);
    out.un(e.bytes, 8);
  }
  rms_.saveRMS(INDEX_RECORD, out.out);
}

// Moving the server to the back of serverAges_ marks it as the most recently stored. The byRecord_
// key is read from the list because entry has been moved from by then.
void ResourceQuota::add(Entry entry) {
  Use& use = uses_[entry.server];
  ++use.records;
  use.bytes += entry.bytes;
  serverAges_.remove(entry.server);
  serverAges_.push_back(entry.server);
  entries_.push_back(std::move(entry));
  byRecord_[entries_.back().record] = std::prev(entries_.end());
}

// A server whose last record goes also leaves uses_, so uses_.size() counts only servers that hold
// something. The list node is erased last because the steps before it read its strings.
void ResourceQuota::forget(std::list<Entry>::iterator it) {
  const auto use = uses_.find(it->server);
  if (use != uses_.end()) {
    --use->second.records;
    use->second.bytes -= it->bytes;
    if (use->second.records == 0) {
      serverAges_.remove(it->server);
      uses_.erase(use);
    }
  }
  byRecord_.erase(it->record);
  entries_.erase(it);
}

void ResourceQuota::evict(std::list<Entry>::iterator it) {
  rms_.deleteRecord(it->record);
  forget(it);
}

void ResourceQuota::evictOldestOf(const std::string& server) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.server == server; });
  if (it != entries_.end()) evict(it);
}

void ResourceQuota::keepServerCount(const std::string& server) {
  while (uses_.size() >= limits_.maxServers && !uses_.count(server) && !serverAges_.empty()) {
    // A copy, because evicting this server's last record removes the element from serverAges_.
    const std::string oldest = serverAges_.front();
    mSystem::log("ResourceQuota: records of " + oldest + " removed to make room for " + server);
    while (uses_.count(oldest)) evictOldestOf(oldest);
  }
}

bool ResourceQuota::store(const std::string& server, std::string_view prefix, std::string_view name,
                          const ByteArray& bytes) {
  if (!tenAnToan(name)) {
    mSystem::log("ResourceQuota: name refused: \"" + std::string(name.substr(0, MAX_TEN)) + "\"" +
                 (name.size() > MAX_TEN ? "..." : ""));
    return false;
  }
  if (bytes.size() > limits_.maxBytes) {
    mSystem::log("ResourceQuota: " + std::string(name) + " of " + std::to_string(bytes.size()) +
                 " bytes is larger than the quota");
    return false;
  }
  refresh();
  const std::string record = std::string(prefix) + std::string(name);
  // Replaced, not added: the old bytes stop counting (for whichever server had them).
  if (const auto old = byRecord_.find(record); old != byRecord_.end()) forget(old->second);
  keepServerCount(server);
  // Ends at the latest when the server has nothing left, as forget then drops it from uses_. With
  // maxBytes 100, records of 60 and 30 stored and 50 new bytes, the 60 goes if it is older, and 30
  // + 50 = 80 fits.
  for (;;) {
    const auto use = uses_.find(server);
    if (use == uses_.end()) break;
    if (use->second.records < limits_.maxRecords && use->second.bytes + bytes.size() <= limits_.maxBytes) break;
    evictOldestOf(server);
  }
  add({server, record, bytes.size()});
  // The index is saved first, so a crash between the two writes leaves an entry without its new
  // bytes rather than new bytes that are not counted.
  save();
  if (rms_.saveRMS(record, bytes)) return true;
  forget(byRecord_.at(record));
  save();
  return false;
}

size_t ResourceQuota::records(const std::string& server) {
  refresh();
  const auto it = uses_.find(server);
  return it == uses_.end() ? 0 : it->second.records;
}

uint64_t ResourceQuota::bytes(const std::string& server) {
  refresh();
  const auto it = uses_.find(server);
  return it == uses_.end() ? 0 : it->second.bytes;
}

}  // namespace kvo

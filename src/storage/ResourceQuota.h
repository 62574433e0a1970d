#pragma once
// The records a server makes the client keep (resource files, music, pictures by name,
// background pictures), under a quota per server: at most so many records and bytes, the
// oldest making room for a new one, and names outside a safe alphabet and length refused.
// At most a few servers are kept; a new one pushes out everything of the one used least
// recently, so the whole is bounded too.
//
// What each server stored is itself a record (the index), so the quota holds across
// restarts; a wipe of the store (Rms::clearAll) takes the index with it, and the quota then
// starts from nothing.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/ByteArray.h"

namespace kvo {

class Rms;

class ResourceQuota {
 public:
  struct Limits {
    size_t maxRecords = 4096;              // per server
    uint64_t maxBytes = uint64_t{128} << 20;  // per server
    size_t maxServers = 4;
  };
  static constexpr size_t MAX_TEN = 64;
  static constexpr std::string_view INDEX_RECORD = "kvoTaiNguyen";

  explicit ResourceQuota(Rms& rms) : ResourceQuota(rms, Limits{}) {}
  ResourceQuota(Rms& rms, Limits limits);

  // 1 to MAX_TEN characters of A-Z a-z 0-9 . _ -, not starting with ".".
  static bool tenAnToan(std::string_view name);

  // Stores bytes as record prefix + name for server, replacing that record if it exists
  // and evicting the server's oldest records while over its quota. False, with a log line,
  // when the name is refused, the bytes alone exceed the quota or the write fails.
  bool store(const std::string& server, std::string_view prefix, std::string_view name, const ByteArray& bytes);

  // What server holds now (after a wipe: nothing).
  size_t records(const std::string& server);
  uint64_t bytes(const std::string& server);

 private:
  struct Entry {
    std::string server;
    std::string record;
    uint64_t bytes = 0;
  };
  struct Use {
    size_t records = 0;
    uint64_t bytes = 0;
  };

  // Reloads the index when nothing is loaded or the store was wiped since.
  void refresh();
  void load();
  void save();
  void add(Entry entry);
  // Stops counting the entry; evict also deletes its record.
  void forget(std::list<Entry>::iterator it);
  void evict(std::list<Entry>::iterator it);
  void evictOldestOf(const std::string& server);
  void keepServerCount(const std::string& server);

  Rms& rms_;
  Limits limits_;
  bool loaded_ = false;
  uint64_t wipes_ = 0;          // the store's wipe count when the index was loaded
  std::list<Entry> entries_;    // oldest first
  std::map<std::string, std::list<Entry>::iterator, std::less<>> byRecord_;
  std::map<std::string, Use, std::less<>> uses_;
  std::list<std::string> serverAges_;  // least recently stored first
};

}  // namespace kvo

#pragma once
// A record store in a fresh temp dir, with in-memory preferences, a fixed device key and
// the log captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage/KhoDuLieu.h"
#include "storage/PreferenceSource.h"
#include "storage/SecureKeyStore.h"

namespace kvo::testing {

class MemoryPreferences : public PreferenceSource {
 public:
  std::optional<std::string> getString(std::string_view key) override;
  void deleteKey(std::string_view key) override { values.erase(std::string(key)); }
  void deleteAll() override { values.clear(); }

  std::map<std::string, std::string> values;
};

class FixedKeyStore : public SecureKeyStore {
 public:
  explicit FixedKeyStore(uint8_t fill) { key.fill(fill); }
  std::optional<DeviceKey> deviceKey() override { return key; }
  DeviceKey key{};
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  // Lines containing text.
  int count(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::filesystem::path makeTempDir(const std::string& tag);
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir);

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh store object on the same dirs (as after a restart).
  std::shared_ptr<KhoDuLieu> reopen();

  std::filesystem::path root;
  std::filesystem::path dataDir;
  std::shared_ptr<MemoryPreferences> prefs;
  std::shared_ptr<FixedKeyStore> keys;
  std::shared_ptr<KhoDuLieu> kho;
  std::unique_ptr<LogCapture> logs;
};

}  // namespace kvo::testing

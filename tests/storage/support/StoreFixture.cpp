/*
 * Gives each storage test a store over its own temp directory, in-memory preferences and a fixed
 * key, and captures log lines meanwhile. SetUp installs the log capture before it opens the store,
 * so messages from opening are kept too. Captured lines sit behind a mutex, and readers get a copy
 * or a count.
 */
#include "storage/support/StoreFixture.h"

#include <unistd.h>

#include <atomic>

#include "platform/base/mSystem.h"

namespace kvo::testing {

std::optional<std::string> MemoryPreferences::getString(std::string_view key) {
  const auto it = values.find(std::string(key));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

LogCapture::LogCapture() {
  mSystem::setLogSink([this](std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  });
}

// The sink holds this, so it must be cleared before the object goes.
LogCapture::~LogCapture() { mSystem::setLogSink({}); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int LogCapture::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& line : lines_) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

std::filesystem::path makeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("kvo-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so an earlier run may have left this name behind.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

void StoreFixture::SetUp() {
  root = makeTempDir("store");
  dataDir = root / "data";
  prefs = std::make_shared<MemoryPreferences>();
  keys = std::make_shared<FixedKeyStore>(0x5A);
  logs = std::make_unique<LogCapture>();
  kho = reopen();
  kho->KhoiTao();
}

void StoreFixture::TearDown() {
  logs.reset();
  std::error_code ec;
  // With an error code, a failed removal doesn't throw.
  std::filesystem::remove_all(root, ec);
}

std::shared_ptr<KhoDuLieu> StoreFixture::reopen() {
  return std::make_shared<KhoDuLieu>(dataDir, prefs, keys);
}

}  // namespace kvo::testing

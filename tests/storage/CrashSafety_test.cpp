// A writer killed at random moments never leaves a record that is neither an old nor a new
// value: no mix, no truncation, no empty file; also when several records are written in
// one burst.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "storage/KhoDuLieu.h"
#include "storage/support/StoreFixture.h"

namespace kvo {
namespace {

constexpr int kValues = 16;

// Value i: its index in the first 4 bytes, then a length and content of its own.
ByteArray value(int i) {
  ByteArray bytes(4 + 500 + static_cast<size_t>(i) * 1700);
  for (int b = 0; b < 4; ++b) bytes[static_cast<size_t>(b)] = static_cast<int8_t>(i >> (24 - 8 * b));
  for (size_t j = 4; j < bytes.size(); ++j) bytes[j] = static_cast<int8_t>(i * 31 + j);
  return bytes;
}

bool isWrittenValue(const OptionalBytes& bytes) {
  if (!bytes || bytes->size() < 4) return false;
  int i = 0;
  for (int b = 0; b < 4; ++b) i = (i << 8) | static_cast<uint8_t>((*bytes)[static_cast<size_t>(b)]);
  return i >= 0 && i < kValues && *bytes == value(i);
}

// What the killed child keeps doing: one record rewritten again and again, or the records
// of a login rewritten together in bursts that share their directory fsync.
struct Writer {
  const char* name;
  std::vector<std::string> records;
  bool burst;
};

[[noreturn]] void writeForever(const std::filesystem::path& dataDir, int start, const Writer& w) {
  KhoDuLieu kho(dataDir, nullptr, std::make_shared<testing::FixedKeyStore>(1));
  for (int i = start;; ++i) {
    std::optional<KhoDuLieu::Loat> burst;
    if (w.burst) burst.emplace(kho);
    for (const std::string& record : w.records) kho.Ghi(record, value(i % kValues));
  }
}

TEST(CrashSafetyTest, KilledWriterLeavesAWrittenValue) {
  const Writer writers[] = {
      {"one record", {"rec"}, false},
      {"a burst of three", {"accTab1", "passTab1", "checkTab1"}, true},
  };
  for (const Writer& w : writers) {
    const auto dataDir = testing::makeTempDir("crash");
    auto keys = std::make_shared<testing::FixedKeyStore>(1);
    {
      KhoDuLieu first(dataDir, nullptr, keys);
      for (const std::string& record : w.records) ASSERT_TRUE(first.Ghi(record, value(0))) << w.name;
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    for (int round = 0; round < 60; ++round) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) writeForever(dataDir, round, w);
      ::usleep(static_cast<useconds_t>(delayMicros(random)));
      ASSERT_EQ(::kill(child, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));

      KhoDuLieu reopened(dataDir, nullptr, keys);
      reopened.KhoiTao();  // a restart: stray temps go
      for (const std::string& record : w.records) {
        ASSERT_TRUE(isWrittenValue(reopened.Doc(record))) << w.name << ", " << record << ", round " << round;
      }
      ASSERT_EQ(testing::filesIn(reopened.ThuMuc()).size(), w.records.size()) << w.name << ", round " << round;
    }
    std::filesystem::remove_all(dataDir);
  }
}

}  // namespace
}  // namespace kvo

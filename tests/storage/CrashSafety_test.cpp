// A writer killed at random moments never leaves a record that is neither an old nor a new
// value: no mix, no truncation, no empty file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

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

[[noreturn]] void writeForever(const std::filesystem::path& dataDir, int start) {
  KhoDuLieu kho(dataDir, nullptr, std::make_shared<testing::FixedKeyStore>(1));
  for (int i = start;; ++i) kho.Ghi("rec", value(i % kValues));
}

TEST(CrashSafetyTest, KilledWriterLeavesAWrittenValue) {
  const auto dataDir = testing::makeTempDir("crash");
  auto keys = std::make_shared<testing::FixedKeyStore>(1);
  ASSERT_TRUE(KhoDuLieu(dataDir, nullptr, keys).Ghi("rec", value(0)));
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  for (int round = 0; round < 60; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) writeForever(dataDir, round);
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    KhoDuLieu reopened(dataDir, nullptr, keys);
    reopened.KhoiTao();  // a restart: stray temps go
    ASSERT_TRUE(isWrittenValue(reopened.Doc("rec"))) << "round " << round;
    ASSERT_EQ(testing::filesIn(reopened.ThuMuc()).size(), 1u) << "round " << round;
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace kvo

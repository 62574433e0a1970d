// Cost of a record write and read through the store, against plain file I/O of the same
// bytes in the same run. Compare store_write with plain_write_fsync: safety should cost
// about the fsync itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "storage/KhoDuLieu.h"
#include "storage/SecureKeyStore.h"

namespace kvo {
namespace {

class NoKeys : public SecureKeyStore {
 public:
  std::optional<DeviceKey> deviceKey() override { return std::nullopt; }
};

struct BenchDir {
  BenchDir() : path(std::filesystem::temp_directory_path() / ("kvo-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~BenchDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

ByteArray record(int64_t size) { return ByteArray(static_cast<size_t>(size), 0x2A); }

void plainWrite(const std::filesystem::path& file, const ByteArray& bytes, bool sync) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
  if (sync) ::fsync(fd);
  ::close(fd);
}

void BM_store_write(benchmark::State& state) {
  BenchDir dir;
  KhoDuLieu kho(dir.path, nullptr, std::make_shared<NoKeys>());
  const ByteArray bytes = record(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kho.Ghi("svselectTab1", bytes));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_plain_write(benchmark::State& state) {
  BenchDir dir;
  const ByteArray bytes = record(state.range(0));
  for (auto _ : state) plainWrite(dir.path / "plain", bytes, false);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_plain_write_fsync(benchmark::State& state) {
  BenchDir dir;
  const ByteArray bytes = record(state.range(0));
  for (auto _ : state) plainWrite(dir.path / "plain", bytes, true);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_store_read(benchmark::State& state) {
  BenchDir dir;
  KhoDuLieu kho(dir.path, nullptr, std::make_shared<NoKeys>());
  kho.Ghi("KV_imageTab1", record(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kho.Doc("KV_imageTab1"));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_plain_read(benchmark::State& state) {
  BenchDir dir;
  const auto file = dir.path / "plain";
  plainWrite(file, record(state.range(0)), false);
  for (auto _ : state) {
    ByteArray bytes(static_cast<size_t>(state.range(0)));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_store_write)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_plain_write)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_plain_write_fsync)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_store_read)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_plain_read)->Arg(16)->Arg(64 << 10);

}  // namespace
}  // namespace kvo

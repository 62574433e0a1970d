// Cost of a record write and read through the store, against plain file I/O of the same
// bytes in the same run. store_write against bare_sequence: the store should cost no more
// than the steps a crash-safe write must take (temp file, write, fsync, rename, directory
// fsync), written out plainly here. store_burst_of_3 against bare_sequence_x3: three
// records saved together share one directory fsync. fsync times vary a lot on a shared
// disk: compare medians of --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.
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

// Every step of a crash-safe write, each checked as the store checks it.
void bareSequence(const std::filesystem::path& dir, const std::string& name, const ByteArray& bytes) {
  const std::string target = (dir / name).string(), temp = target + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    std::abort();
  }
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0 || ::close(dirFd) != 0) std::abort();
}

void BM_bare_sequence(benchmark::State& state) {
  BenchDir dir;
  const ByteArray bytes = record(state.range(0));
  for (auto _ : state) bareSequence(dir.path, "bare", bytes);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_bare_sequence_x3(benchmark::State& state) {
  BenchDir dir;
  const ByteArray bytes = record(state.range(0));
  for (auto _ : state) {
    for (const char* name : {"acc", "pass", "check"}) bareSequence(dir.path, name, bytes);
  }
}

void BM_store_burst_of_3(benchmark::State& state) {
  BenchDir dir;
  KhoDuLieu kho(dir.path, nullptr, std::make_shared<NoKeys>());
  const ByteArray bytes = record(state.range(0));
  for (auto _ : state) {
    const auto burst = kho.BatDauLoat();
    for (const char* name : {"accTab1", "passTab1", "checkTab1"}) benchmark::DoNotOptimize(kho.Ghi(name, bytes));
  }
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
BENCHMARK(BM_bare_sequence)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_store_burst_of_3)->Arg(16);
BENCHMARK(BM_bare_sequence_x3)->Arg(16);
BENCHMARK(BM_plain_write)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_plain_write_fsync)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_store_read)->Arg(16)->Arg(64 << 10);
BENCHMARK(BM_plain_read)->Arg(16)->Arg(64 << 10);

}  // namespace
}  // namespace kvo

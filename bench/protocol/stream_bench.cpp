// Writer and reader throughput over a 64 KiB payload of mixed values, against a plain copy
// of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo {
namespace {

constexpr int kPayloadBytes = 64 << 10;
const std::string kText = "Làng Aru";  // 9 bytes of UTF-8

// One round of mixed values: 1 + 1 + 2 + 4 + 2 + 9 = 19 bytes.
void writeRound(myWriter& w, int i) {
  w.writeByte(i);
  w.writeBoolean((i & 1) != 0);
  w.writeShort(i);
  w.writeInt(i * 7919);
  w.writeUTF(kText);
}

constexpr int kRounds = kPayloadBytes / 19;

void BM_writer_mixed(benchmark::State& state) {
  for (auto _ : state) {
    myWriter w;
    for (int i = 0; i < kRounds; ++i) writeRound(w, i);
    benchmark::DoNotOptimize(w.getData());
  }
  state.SetBytesProcessed(state.iterations() * kRounds * 19);
}

void BM_reader_mixed(benchmark::State& state) {
  myWriter w;
  for (int i = 0; i < kRounds; ++i) writeRound(w, i);
  const ByteArray payload = *w.getData();
  for (auto _ : state) {
    myReader r(payload);
    int64_t sum = 0;
    for (int i = 0; i < kRounds; ++i) {
      sum += r.readByte() + r.readBool() + r.readShort() + r.readInt();
      sum += static_cast<int64_t>(r.readUTF().size());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

void BM_plain_copy(benchmark::State& state) {
  const ByteArray payload(kRounds * 19, 0x11);
  for (auto _ : state) {
    ByteArray copy(payload.size());
    std::memcpy(copy.data(), payload.data(), payload.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

BENCHMARK(BM_writer_mixed);
BENCHMARK(BM_reader_mixed);
BENCHMARK(BM_plain_copy);

}  // namespace
}  // namespace kvo

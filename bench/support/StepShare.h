#pragma once
// The counter "share_of_20ms": a benchmark's time per iteration as a share of the game's
// 20 ms fixed step.
#include <benchmark/benchmark.h>

#include "platform/Engine.h"

namespace kvo::bench {

inline void shareOfFixedStep(benchmark::State& state) {
  state.counters["share_of_20ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Engine::FIXED_STEP_MS / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace kvo::bench

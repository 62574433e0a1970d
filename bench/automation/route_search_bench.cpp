// The route search against the exhaustive walk over every simple path that it replaces, on
// the graph of a gender-2 character after the late quest (no capsule links): the costliest
// pair of the walk alone, and every ordered pair. The figures are the ratios
// WorstPairExhaustive / WorstPairSearch and AllPairsExhaustive / AllPairsSearch.
#include <benchmark/benchmark.h>

#include "automation/XmapAlgorithm.h"
#include "automation/XmapData.h"
#include "automation/support/ExhaustiveRoute.h"

namespace {

using kvo::LinkMaps;

// The constructor runs the exhaustive walk once for every ordered pair, pairs with from == to
// included, and keeps the pair that cost the most calls. The comparison is strict, so on a tie the
// pair met first stays.
struct Graph {
  Graph() {
    kvo::XmapData data;
    data.LoadLinkMapBase(2, 31);
    links = *data.MyLinkMaps;
    maps = kvo::graphMaps(links);
    // Below any real count, so the first pair is taken even if it reports 0 calls.
    int64_t most = -1;
    for (int from : maps) {
      for (int to : maps) {
        int64_t calls = 0;
        kvo::test::FindWayExhaustive(links, from, to, calls);
        totalCalls += calls;
        if (calls > most) {
          most = calls;
          worst = {from, to};
        }
      }
    }
    worstCalls = most;
  }
  LinkMaps links;
  std::vector<int> maps;
  std::pair<int, int> worst;
  int64_t worstCalls = 0, totalCalls = 0;
};

// A function-local static, so the costly constructor runs at the first call only. Each benchmark
// calls this before its timing loop, which keeps the construction out of the measured time.
const Graph& graph() {
  static const Graph g;
  return g;
}

void label(benchmark::State& state, const Graph& g) {
  state.SetLabel(std::to_string(g.worst.first) + " -> " + std::to_string(g.worst.second) + ", " +
                 std::to_string(g.worstCalls) + " walk calls (all pairs " + std::to_string(g.totalCalls) + ")");
}

void WorstPairExhaustive(benchmark::State& state) {
  const Graph& g = graph();
  for (auto _ : state) {
    int64_t calls = 0;
    benchmark::DoNotOptimize(kvo::test::FindWayExhaustive(g.links, g.worst.first, g.worst.second, calls));
  }
  label(state, g);
}

void WorstPairSearch(benchmark::State& state) {
  const Graph& g = graph();
  for (auto _ : state) benchmark::DoNotOptimize(kvo::XmapAlgorithm::FindWay(g.links, g.worst.first, g.worst.second));
  label(state, g);
}

// The time of one iteration covers the whole square of pairs, and the item count turns it into a
// rate per search: 10 maps make 100 searches per iteration.
template <class Find>
void allPairs(benchmark::State& state, Find find) {
  const Graph& g = graph();
  for (auto _ : state)
    for (int from : g.maps)
      for (int to : g.maps) benchmark::DoNotOptimize(find(g.links, from, to));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(g.maps.size() * g.maps.size()));
}

void AllPairsExhaustive(benchmark::State& state) {
  allPairs(state, [](const LinkMaps& links, int from, int to) { return kvo::test::FindWayExhaustive(links, from, to); });
}

void AllPairsSearch(benchmark::State& state) { allPairs(state, kvo::XmapAlgorithm::FindWay); }

BENCHMARK(WorstPairExhaustive)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(WorstPairSearch)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// Fixed at one pass per repetition, so the library does not choose a count itself: this line costs
// three exhaustive passes, besides the one in Graph's constructor.
BENCHMARK(AllPairsExhaustive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(AllPairsSearch)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

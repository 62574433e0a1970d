// A recorded burst of 1,000 world messages (moves, HP updates, monster hits) dispatched on
// a variant with 50 characters and 50 monsters, against only reading the same bytes.
// The figure is the ratio Dispatch / ReadOnly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "automation/ModFunc.h"
#include "platform/LoopEngine.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "shell/Main.h"
#include "wire/Message.h"
#include "wire/messages/ServerDefined.h"
#include "wire/myWriter.h"
#include "shell/game/GameScr.h"
#include "world/MapState.h"

namespace {

// The three kinds alternate by i % 3, so a burst holds 334 moves, 333 HP updates and 333 monster
// hits.
constexpr int CHARS = 50, MOBS = 50, BURST = 1000;

struct Recorded {
  int8_t command;
  kvo::ByteArray payload;
};

// Built from the loop index alone, with no randomness, so Dispatch and ReadOnly work on identical
// bytes.
std::vector<Recorded> recordBurst() {
  std::vector<Recorded> burst;
  for (int i = 0; i < BURST; ++i) {
    kvo::myWriter w;
    int8_t cmd = 0;
    switch (i % 3) {
      case 0:  // a character moves
        cmd = -7;
        // Gives ids 100 to 149, the same ones Fixture assigns to its characters; the two places
        // must change together.
        w.writeInt(100 + i % CHARS);
        w.writeShort(static_cast<int16_t>(i % 800));
        w.writeShort(static_cast<int16_t>(300));
        break;
      case 1:  // a character's HP
        cmd = -30;
        w.writeByte(9);
        w.writeInt(100 + i % CHARS);
        // Runs from 901 to 1000, so it does not exceed the value written after it.
        kvo::messages::writeLong(w, 1000 - i % 100);
        kvo::messages::writeLong(w, 1000);
        break;
      default:  // a monster is hit
        cmd = -9;
        // Gives ids 0 to 49, matching the mobId values in Fixture.
        w.writeByte(i % MOBS);
        kvo::messages::writeLong(w, 5000 - i);
        kvo::messages::writeLong(w, 37);
        w.writeBoolean(i % 7 == 0);
        w.writeByte(-1);
        break;
    }
    burst.push_back({cmd, w.getData().value_or(kvo::ByteArray{})});
  }
  return burst;
}

// Holds a headless engine and a Main on a temporary directory of their own. The process id in its
// name keeps benchmark runs going on at the same time apart.
struct Fixture {
  Fixture() {
    root = std::filesystem::temp_directory_path() / ("kvo-bench-dispatch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "res");
    kvo::EngineConfig config;
    config.dataDir = root / "data";
    config.resourcesDir = root / "res";
    config.manualClock = true;
    std::string error;
    engine = kvo::LoopEngine::create(kvo::LoopEngine::BackendKind::Headless, config, &error);
    main = std::make_unique<kvo::Main>(kvo::VariantInfo::forTab(kvo::TabType::Tab1), *engine);
    main->controller().setStage(kvo::Stage::InGame);
    kvo::MapState& lists = main->mapState();
    for (int i = 0; i < CHARS; ++i) {
      auto c = std::make_shared<kvo::Char>();
      c->charID = 100 + i;
      lists.vCharInMap.addElement(c);
    }
    for (int i = 0; i < MOBS; ++i) {
      auto m = std::make_shared<kvo::Mob>();
      m->mobId = i;
      lists.vMob.addElement(m);
    }
  }
  ~Fixture() {
    // Main was built on a reference to the engine, so it goes first, and the directory is removed
    // only when both are gone. The member order alone would not do, since members are destroyed
    // after this body has run.
    main.reset();
    engine.reset();
    // With an error code, a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  std::unique_ptr<kvo::LoopEngine> engine;
  std::unique_ptr<kvo::Main> main;
};

void Dispatch(benchmark::State& state) {
  Fixture f;
  auto burst = recordBurst();
  kvo::ReadOptions options;
  for (auto _ : state) {
    for (const auto& r : burst) {
      // Reading uses up a message, so each pass builds a new one. ReadOnly does so as well, which
      // puts the construction cost on both sides of the ratio.
      kvo::Message msg(r.command, r.payload, &options);
      f.main->controller().onMessage(msg);
    }
    // Emptied after each burst so that nothing left in these lists carries over and later
    // iterations start like the first. This cleanup is part of the measured time.
    for (const auto& c : f.main->mapState().vCharInMap) c->vMovePoints.removeAllElements();
    f.main->mapState().events.clear();
  }
  state.SetItemsProcessed(state.iterations() * BURST);
}

void ReadOnly(benchmark::State& state) {
  auto burst = recordBurst();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& r : burst) {
      kvo::Message msg(r.command, r.payload);
      kvo::myReader& in = msg.reader();
      while (in.available() > 0) sum += in.readSByte();
    }
    // Makes the sum count as used, or the compiler could drop the reads.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * BURST);
}

BENCHMARK(ReadOnly);
BENCHMARK(Dispatch);

}  // namespace

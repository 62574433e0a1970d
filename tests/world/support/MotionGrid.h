#pragma once
// A small tile grid for the motion, step and walk tests, drawn as text: one character per
// 24-pixel tile. '.' air, '=' a surface, '#' a surface with both side blocks, '|' side
// blocks only, 'C' a ceiling underside, '~' a surface that halves running steps.
// Also a recorder of what the variant sends and a captured log.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/mSystem.h"
#include "game/Actions.h"
#include "protocol/Service.h"
#include "shell/game/GameScr.h"
#include "world/MotionStep.h"
#include "shell/Main.h"
#include "world/TileMap.h"
#include "world/map_builder.h"
#include "shell/support/HeadlessVariant.h"

namespace kvo::test {

inline int32_t flagsOf(char c) {
  switch (c) {
    case '=': return TileMap::T_TOP;
    case '#': return TileMap::T_TOP | TileMap::T_LEFT | TileMap::T_RIGHT;
    case '|': return TileMap::T_LEFT | TileMap::T_RIGHT;
    case 'C': return TileMap::T_BOTTOM;
    case '~': return TileMap::T_TOP | TileMap::T_HALF;
    default: return 0;
  }
}

// Replaces the variant's grid with the drawn one (every row as wide as the first).
inline void loadGrid(Main& main, const std::vector<std::string>& rows) {
  TileMap& tm = main.tileMap();
  const int w = static_cast<int>(rows.front().size()), h = static_cast<int>(rows.size());
  tm.setGrid(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h), 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tm.types[static_cast<size_t>(y * w + x)] = flagsOf(rows[y][x]);
}

// 40 x 16 tiles of air over a floor whose top is at y = 240 (row 10), solid below.
inline std::vector<std::string> flatGround(int width = 40) {
  std::vector<std::string> rows(16, std::string(static_cast<size_t>(width), '.'));
  rows[10] = std::string(static_cast<size_t>(width), '=');
  for (int y = 11; y < 16; ++y) rows[static_cast<size_t>(y)] = std::string(static_cast<size_t>(width), '|');
  return rows;
}

constexpr int32_t GROUND_Y = 240;

// Captures the log while alive.
class LogCapture {
 public:
  LogCapture() {
    mSystem::resetLogLoiNong();
    mSystem::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { mSystem::setLogSink({}); }
  bool contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// One variant on a drawn grid, with its requests recorded.
class MotionWorld {
 public:
  explicit MotionWorld(const std::vector<std::string>& rows = flatGround()) {
    main().service().setSession(&sent);
    loadGrid(main(), rows);
  }
  Main& main() { return *variant.main; }
  // One motion step of `c` as the game screen runs it: its intents are carried out after.
  void step(Char& c) {
    Intents intents;
    StepContext ctx = main().gameScr().stepContext(intents);
    c.update(ctx);
    main().actions().run(intents);
  }

  HeadlessVariant variant;
  RecordingSession sent;
};

}  // namespace kvo::test

// Replaying a typical frame's command list in the headless backend, against the cost of
// an empty frame (clear and present only) measured in the same run.
#include <benchmark/benchmark.h>

#include "platform/FontLibrary.h"
#include "platform/HeadlessBackend.h"
#include "platform/mGraphics.h"

namespace kvo {
namespace {

// About what a busy game screen records: a tiled background, sprites, regions, a panel
// with text, and clipped parts, at zoom level 2 on a 1024 × 600 window.
mGraphics typicalFrame() {
  mGraphics g;
  g.zoomLevel = 2;
  std::vector<uint32_t> px(24 * 24);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0x2050A0FF + static_cast<uint32_t>(i % 7) * 0x010000;
  const Image tile = *Image::createRGBImage(px, 24, 24);
  for (int y = 0; y < 300; y += 12) {
    for (int x = 0; x < 512; x += 12) g.drawRegion(tile, 0, 0, 12, 12, Transform::NONE, x, y, Anchor::TOP_LEFT);
  }
  for (int i = 0; i < 60; ++i) {
    g.drawImage(tile, (i * 37) % 500, (i * 23) % 280, Anchor::HCENTER | Anchor::BOTTOM);
    g.drawRegion(tile, 0, 0, 12, 12, i % 2 ? Transform::MIRROR : Transform::NONE, (i * 53) % 500, (i * 31) % 280,
                 Anchor::TOP_LEFT);
  }
  g.setColor(0x000000, 0.5f);
  g.fillRect(300, 20, 200, 260);
  g.setClip(300, 20, 200, 260);
  for (int i = 0; i < 20; ++i) {
    g.setColor(0xFFFFFF);
    g.drawString("Vật phẩm " + std::to_string(i) + ": Áo giáp bạc", 310, 30 + i * 12, Anchor::TOP_LEFT, 7, i % 3 == 0,
                 0xFFFFFF);
    g.drawLine(305, 40 + i * 12, 495, 40 + i * 12);
  }
  g.resetClip();
  for (int i = 0; i < 30; ++i) {
    g.setColor(0xC04020 + static_cast<uint32_t>(i));
    g.fillRect(10 + i * 9, 270, 8, 8);
    g.drawRect(10 + i * 9, 282, 8, 8);
  }
  g.fillRoundRect(20, 20, 80, 24, 8, 8);
  g.drawString("Máy chủ tắt hoặc mất sóng", 256, 150, Anchor::HCENTER | Anchor::TOP, 8, true, 0xFFE000);
  return g;
}

struct Fixture {
  std::unique_ptr<FontLibrary> fonts = FontLibrary::open();
  HeadlessBackend backend{*fonts, 1024, 600};
};

void BM_EmptyFrameBaseline(benchmark::State& state) {
  Fixture f;
  mGraphics empty;
  for (auto _ : state) f.backend.render(empty);
}
BENCHMARK(BM_EmptyFrameBaseline)->Unit(benchmark::kMicrosecond);

void BM_ReplayTypicalFrame(benchmark::State& state) {
  Fixture f;
  const mGraphics g = typicalFrame();
  f.backend.render(g);  // warm the texture caches, as every frame after the first is
  for (auto _ : state) f.backend.render(g);
  state.counters["commands"] = static_cast<double>(g.commands().size());
}
BENCHMARK(BM_ReplayTypicalFrame)->Unit(benchmark::kMicrosecond);

void BM_RecordTypicalFrame(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(typicalFrame());
}
BENCHMARK(BM_RecordTypicalFrame)->Unit(benchmark::kMicrosecond);

// Measuring the words of a dialog, as text wrapping does every frame.
void BM_MeasureWords(benchmark::State& state) {
  auto fonts = FontLibrary::open();
  const char* words[] = {"Máy", "chủ", "tắt", "hoặc", "mất", "sóng", "Có", "lỗi", "xảy", "ra,", "xin",
                         "vui", "lòng", "khởi", "động", "lại", "game."};
  for (auto _ : state) {
    int total = 0;
    for (const char* w : words) total += fonts->textWidth(w, 14, false);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_MeasureWords)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvo

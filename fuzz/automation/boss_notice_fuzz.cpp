// The system notice line as boss notices read it: any bytes, cut into lines that feed one list.
// A notice's parts come from its line, its map is a built-in one or -1, and the list never
// holds more than five.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "automation/ShowBoss.h"
#include "world/formats/WorldData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& names = kvo::formats::WorldData::builtin().names();
  kvo::BossNotices list(names);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  int64_t now = 0;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (const auto b = kvo::ShowBoss::parse(line, names, now)) {
      if (b->nameBoss.size() + b->mapName.size() > line.size()) __builtin_trap();
      if (b->mapID < -1 || b->mapID >= static_cast<int>(names.size())) __builtin_trap();
      (void)b->line(now + 61'000);
    }
    list.intake(line, now += 1000);
    if (list.bossNotif().size() > kvo::BossNotices::MAX_NOTICES) __builtin_trap();
  }
  return 0;
}

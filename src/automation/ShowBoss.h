#pragma once
// Boss notices: the server announces a boss on the system notice line as a 5-character
// prefix, the boss's name, " vừa xuất hiện tại", the map's name, " khu vực" and the zone.
// ShowBoss is one such notice; BossNotices keeps the last five, oldest first, with the map
// each names and the line each draws ("NAME - MAP - AGE").
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

// The first map id whose name, trimmed and lower-cased, is mapName trimmed and lower-cased;
// -1 when none.
int GetMapID(std::string_view mapName, const std::vector<std::string>& mapNames);

class ShowBoss {
 public:
  // The notice of an announcement made at `nowMs` (game clock), or none when the line does
  // not split into name, map and zone.
  static std::optional<ShowBoss> parse(std::string_view text, const std::vector<std::string>& mapNames, int64_t nowMs);
  // Whole seconds under a minute as "59s", from a minute on as "1m 1s".
  static std::string age(int64_t elapsedMs);

  std::string nameBoss, mapName;
  int mapID = -1;      // -1: a map the built-in names lack
  int64_t time = 0;    // when it came (ms of the game clock)
  int stringLength = 0;  // pixel width of the last drawn line (its tap area)

  std::string line(int64_t nowMs) const { return nameBoss + " - " + mapName + " - " + age(nowMs - time); }
  // True when the notice names the map the character stands on (drawn in red).
  bool isHere(std::string_view currentMapName) const;
};

class BossNotices {
 public:
  static constexpr size_t MAX_NOTICES = 5;
  // The list starts under the top-right buttons (the panel's, the voice icons).
  static constexpr int RIGHT_MARGIN = 5, TOP = 88, ROW = 10, TAP_TOP = TOP + 3;
  static constexpr const char* TITLE = "Thông báo Boss";

  explicit BossNotices(std::vector<std::string> mapNames) : mapNames_(std::move(mapNames)) {}

  // A system notice line: one that speaks of a boss appearing becomes a notice (the oldest
  // goes past five). True when it did.
  bool intake(std::string_view text, int64_t nowMs);
  const std::deque<ShowBoss>& bossNotif() const { return bossNotif_; }
  std::deque<ShowBoss>& bossNotif() { return bossNotif_; }
  // The notice whose drawn line holds the tap, or null (needs the widths of the last paint).
  const ShowBoss* tapped(int x, int y, int screenWidth) const;

 private:
  std::vector<std::string> mapNames_;
  std::deque<ShowBoss> bossNotif_;
};

}  // namespace kvo

/*
 * Recognises boss announcements among system notice lines and cuts them up by turning the fixed
 * phrases into "|" and splitting there. BossNotices::intake filters a line, has ShowBoss::parse
 * cut it and stores the result; tapped later matches a screen point against the stored notices by
 * the widths of the last paint.
 */
#include "automation/ShowBoss.h"

#include "automation/TextMatch.h"
#include "platform/base/Text.h"

namespace kvo {

namespace {

// Every `what` of the text as a "|".
std::string marked(std::string_view text, std::string_view what) {
  // An empty `what` would be found again and again at the same position, and the loop would not
  // end.
  if (what.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    out.append(text.substr(from, at - from)).push_back('|');
    from = at + what.size();
  }
  return out.append(text.substr(from));
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  // The rest after the last separator counts as a part even when empty: "a|" gives "a" and "".
  parts.push_back(text.substr(from));
  return parts;
}

std::string folded(std::string_view s) { return toLowerUtf8(trim(s)); }

}  // namespace

int GetMapID(std::string_view mapName, const std::vector<std::string>& mapNames) {
  const std::string wanted = folded(mapName);
  for (size_t i = 0; i < mapNames.size(); ++i)
    if (folded(mapNames[i]) == wanted) return static_cast<int>(i);
  return -1;
}

std::optional<ShowBoss> ShowBoss::parse(std::string_view text, const std::vector<std::string>& mapNames, int64_t nowMs) {
  // With the prefix marked too, the line becomes "|NAME| MAP| ZONE": parts[0] is empty, the name
  // is parts[1], the map parts[2], and the zone is not kept.
  const std::string s = marked(marked(marked(text, Utf8Chars::prefix(text, 5)), " vừa xuất hiện tại"), " khu vực");
  const auto parts = split(s, '|');
  if (parts.size() < 3) return std::nullopt;
  ShowBoss b;
  b.nameBoss = std::string(trim(parts[1]));
  b.mapName = std::string(trim(parts[2]));
  b.mapID = GetMapID(b.mapName, mapNames);
  b.time = nowMs;
  return b;
}

std::string ShowBoss::age(int64_t elapsedMs) {
  const int64_t seconds = elapsedMs < 0 ? 0 : elapsedMs / 1000;
  if (seconds < 60) return std::to_string(seconds) + "s";
  return std::to_string(seconds / 60) + "m " + std::to_string(seconds % 60) + "s";
}

bool ShowBoss::isHere(std::string_view currentMapName) const { return folded(currentMapName) == folded(mapName); }

bool BossNotices::intake(std::string_view text, int64_t nowMs) {
  const std::string lower = folded(text);
  // The words are sought in the lower-cased copy, but parse gets the original text so that the
  // names keep their case.
  if (lower.find("boss") == std::string::npos || lower.find("xuất hiện") == std::string::npos) return false;
  auto notice = ShowBoss::parse(text, mapNames_, nowMs);
  if (!notice) return false;
  bossNotif_.push_back(std::move(*notice));
  while (bossNotif_.size() > MAX_NOTICES) bossNotif_.pop_front();
  return true;
}

const ShowBoss* BossNotices::tapped(int x, int y, int screenWidth) const {
  for (size_t i = 0; i < bossNotif_.size(); ++i) {
    const auto& b = bossNotif_[i];
    // Row i starts at y = 91 + 10 * i, so the second notice takes 101 to 110. One not yet drawn
    // has width 0 and cannot be hit.
    const int left = screenWidth - b.stringLength - RIGHT_MARGIN, top = TAP_TOP + ROW * static_cast<int>(i);
    if (x >= left && x < left + b.stringLength && y >= top && y < top + ROW) return &b;
  }
  return nullptr;
}

}  // namespace kvo

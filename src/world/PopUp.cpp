#include "world/PopUp.h"

namespace kvo {

namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

PopUp::PopUp(const std::string& text, int x, int y) : says(splitLines(text)), cx(x), cy(y) {}

void PopUpList::updateVisibility(const MapView& v) {
  constexpr int MARGIN_X = 60, MARGIN_TOP = 20, MARGIN_BOTTOM = 40;
  for (const auto& p : vPopups) {
    p->isPaint = !p->isHide && p->cx >= v.x - MARGIN_X && p->cx <= v.x + v.w + MARGIN_X &&
                 p->cy >= v.y - MARGIN_TOP && p->cy <= v.y + v.h + MARGIN_BOTTOM;
  }
}

}  // namespace kvo

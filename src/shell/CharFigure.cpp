/*
 * Stacks leg, body and head pictures upwards from the feet, or draws the race figure alone when
 * one of the three is missing, so a half-built body is not shown. Both ways go through picture,
 * which loads and enlarges once and keeps the result.
 */
#include "shell/CharFigure.h"

#include <algorithm>
#include <array>

#include "platform/DrawCommand.h"
#include "platform/mGraphics.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"

namespace kvo {

// A failed load stays in the map as an empty entry and is not tried again. Map entries do not move
// when others are added, so paint may hold three of these pointers at once.
const Image* CharFigure::picture(const std::string& path, int scale) {
  auto [it, fresh] = pictures_.try_emplace({path, scale});
  if (fresh) {
    it->second = main_.gameCanvas().loadImage(path);
    if (it->second && scale > 1) {
      it->second = it->second->scaled(it->second->getWidth() * scale, it->second->getHeight() * scale);
    }
  }
  return it->second && !it->second->empty() ? &*it->second : nullptr;
}

int CharFigure::paint(mGraphics& g, const Look& look, int x, int feetY, int scale) {
  scale = std::clamp(scale, 1, 4);
  const int zoom = std::max(1, g.zoomLevel);
  const std::array<int, 3> partsFeetUp{look.leg, look.body, look.head};
  std::array<const Image*, 3> parts{};
  bool whole = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (partsFeetUp[i] >= 0) parts[i] = picture("/icon/" + std::to_string(partsFeetUp[i]) + ".png", scale);
    whole = whole && parts[i] != nullptr;
  }
  constexpr int FEET = Anchor::BOTTOM | Anchor::HCENTER;
  if (!whole) {
    const Image* figure = picture("/char/" + std::to_string(look.race) + ".png", scale);
    if (figure == nullptr) return 0;
    g.drawImage(*figure, x, feetY, FEET);
    return figure->getHeight() / zoom;
  }
  int y = feetY;
  for (const Image* part : parts) {
    g.drawImage(*part, x, y, FEET);
    y -= part->getHeight() / zoom;  // pictures are made at the zoom level, places are canvas units
  }
  return feetY - y;
}

}  // namespace kvo

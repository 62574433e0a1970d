// Drawing of the game screen's map: sky, tiles by their flags, background items, exits and
// their labels, NPCs, monsters, ground items and characters with their names. Pictures come
// from the packaged placeholder art; a missing one is drawn as a labelled shape.
#include <algorithm>
#include <set>
#include <string>

#include "platform/mGraphics.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "world/BgItem.h"
#include "world/MapState.h"
#include "world/PopUp.h"
#include "world/TileMap.h"
#include "world/Waypoint.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int FEET = Anchor::BOTTOM | Anchor::HCENTER;
constexpr int NAME_ANCHOR = Anchor::BOTTOM | Anchor::HCENTER;
constexpr int NAME_SIZE = 7;

uint32_t skyColor(int bgID) {
  static constexpr uint32_t skies[] = {0x78C8F0, 0xF0B070, 0x9080D0, 0x60A0E0};
  return skies[static_cast<unsigned>(bgID) % 4];
}

// Placeholder colour of a tile from its flags.
uint32_t tileColor(int32_t flags) {
  if (flags & TileMap::T_TOP) return 0x4CA83C;
  if (flags & (TileMap::T_LEFT | TileMap::T_RIGHT)) return 0x7A5A3A;
  if (flags & TileMap::T_BOTTOM) return 0x5A4030;
  return 0x8C6A46;
}

// How far outside the view a figure may stand and still show a part of itself or its name.
constexpr int VIEW_MARGIN = 80;

// A dark shadow keeps light names readable over the sky.
void drawName(mGraphics& g, const std::string& name, int x, int y, uint32_t rgb) {
  if (name.empty()) return;
  g.drawString(name, x + 1, y + 1, NAME_ANCHOR, NAME_SIZE, true, 0x000000);
  g.drawString(name, x, y, NAME_ANCHOR, NAME_SIZE, true, rgb);
}

}  // namespace

void GameScr::loadMainTile() {
  TileMap& tm = main_.tileMap();
  if (tm.tileID != tm.lastTileID) tileImages_.clear();
  // Another map of the same set may use graphics the last one did not.
  const std::set<int32_t> graphics(tm.maps.begin(), tm.maps.end());
  for (int32_t graphic : graphics) {
    if (tileImages_.count(graphic)) continue;
    tileImages_[graphic] = main_.gameCanvas().loadImage("/tiles/" + std::to_string(tm.tileID) + "/" +
                                                        std::to_string(graphic) + ".png");
  }
  tm.lastTileID = tm.tileID;
}

const Image* GameScr::tileImage(int graphic) const {
  auto it = tileImages_.find(graphic);
  return it != tileImages_.end() && it->second ? &*it->second : nullptr;
}

void GameScr::paint(mGraphics& g) {
  const MapState& map = main_.mapState();
  const GameCanvas& canvas = main_.gameCanvas();
  TileMap& tm = main_.tileMap();
  g.beginCachedLayer();  // sky and tiles: the backend keeps them while the view stands still
  g.setColor(skyColor(tm.bgID));
  g.fillRect(0, 0, canvas.w, canvas.h);

  auto sprite = [this](const std::string& path) -> const Image* {
    auto it = spriteCache.find(path);
    if (it == spriteCache.end()) it = spriteCache.emplace(path, main_.gameCanvas().loadImage(path)).first;
    return it->second && !it->second->empty() ? &*it->second : nullptr;
  };
  // Whether something standing at (x, y) can show in the view: its figure rises above its
  // feet and its name spreads to both sides, hence the margins.
  auto inView = [&](int x, int y) {
    return x >= cmx - VIEW_MARGIN && x <= cmx + canvas.w + VIEW_MARGIN && y >= cmy &&
           y <= cmy + canvas.h + VIEW_MARGIN;
  };
  auto figure = [&](const std::string& path, int x, int y, int w, int h, uint32_t rgb,
                    const std::string& name, uint32_t nameRgb) {
    if (!inView(x, y)) return;
    if (const Image* img = sprite(path)) {
      g.drawImage(*img, x, y, FEET);
      h = img->getHeight();
    } else {
      g.setColor(rgb);
      g.fillRect(x - w / 2, y - h, w, h);
      g.setColor(0x000000);
      g.drawRect(x - w / 2, y - h, w, h);
    }
    drawName(g, name, x, y - h - 2, nameRgb);
  };

  g.translate(-cmx, -cmy);
  const int size = tm.size;
  const int x0 = std::max(0, cmx / size), y0 = std::max(0, cmy / size);
  const int x1 = std::min(tm.tmw - 1, (cmx + canvas.w) / size + 1);
  const int y1 = std::min(tm.tmh - 1, (cmy + canvas.h) / size + 1);
  for (int ty = y0; ty <= y1; ++ty) {
    for (int tx = x0; tx <= x1; ++tx) {
      const size_t i = static_cast<size_t>(ty) * static_cast<size_t>(tm.tmw) + static_cast<size_t>(tx);
      if (i >= tm.maps.size() || tm.maps[i] == 0) continue;
      if (const Image* img = tileImage(tm.maps[i])) {
        g.drawImage(*img, tx * size, ty * size, Anchor::TOP_LEFT);
      } else {
        g.setColor(tileColor(i < tm.types.size() ? tm.types[i] : 0));
        g.fillRect(tx * size, ty * size, size, size);
      }
    }
  }
  g.endCachedLayer();

  for (const auto& item : tm.vCurrItem) {
    auto it = main_.bgItemImages().imgNew.find(BgItemImages::keyOf(item->idImage));
    if (it == main_.bgItemImages().imgNew.end() || !it->second || it->second->empty()) continue;
    // Regions are given in canvas units; the picture is made at the zoom level.
    const int zoom = std::max(1, g.zoomLevel);
    g.drawRegion(*it->second, 0, 0, it->second->getWidth() / zoom, it->second->getHeight() / zoom,
                 item->trans, item->x + item->dx, item->y + item->dy, Anchor::TOP_LEFT);
  }

  for (const auto& w : tm.vGo) {
    g.setColor(0xFFE060, 0.35f);
    g.fillRect(w->minX, w->minY, w->maxX - w->minX + 1, w->maxY - w->minY + 1);
  }
  main_.popUps().updateVisibility(view());
  for (const auto& p : main_.popUps().vPopups) {
    if (!p->isPaint) continue;
    int line = p->cy;
    for (const auto& text : p->says) {
      g.setColor(0x000000, 0.5f);
      const int wBox = static_cast<int>(text.size()) * 4 + 8;
      g.fillRoundRect(p->cx - wBox / 2, line - 12, wBox, 12, 4, 4);
      drawName(g, text, p->cx, line, 0xFFFF80);
      line += 12;
    }
  }

  for (const auto& npc : map.vNpc) {
    const int id = npc->templateId();
    figure("/npc/" + std::to_string(id) + ".png", npc->cx, npc->cy, 20, 34, 0xE0A030,
           npc->template_ ? npc->template_->name : npc->cName, 0xFFFF00);
  }
  const World& world = main_.world();
  for (const auto& mob : map.vMob) {
    if (mob->isDeadState()) continue;
    const MobTemplate* t = mob->getTemplate(world.arrMobTemplate);
    figure("/mob/" + std::to_string(mob->templateId) + ".png", mob->x, mob->y, mob->w, mob->h,
           mob->isBoss ? 0x9020C0 : 0xD03030, t ? t->name : "Quái " + std::to_string(mob->templateId),
           0xFFB0B0);
  }
  for (const auto& item : map.vItemMap) {
    if (!inView(item->x, item->y)) continue;
    g.setColor(0xFFD700);
    g.fillRect(item->x - 5, item->y - 10, 10, 10);
    drawName(g, item->template_ ? item->template_->name : "", item->x, item->y - 12, 0xFFFFFF);
  }
  for (const auto& c : map.vCharInMap)
    figure("/char/" + std::to_string(c->cgender) + ".png", c->cx, c->cy, 18, 36, 0x3070D0,
           c->cName, 0xFFFFFF);
  const auto me = world.myChar;
  if (me)
    figure("/char/" + std::to_string(me->cgender) + ".png", me->cx, me->cy, 18, 36, 0x30B0F0,
           me->cName, 0x80FF80);
  g.translate(cmx, cmy);

  mScreen::paint(g);
}

}  // namespace kvo

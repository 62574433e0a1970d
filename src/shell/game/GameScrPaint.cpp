// Drawing of the game screen's map: sky, tiles by their flags, background items, exits and
// their labels, NPCs, monsters, ground items and characters with their names. Pictures come
// from the packaged placeholder art; a missing one is drawn as a labelled shape.
#include <algorithm>
#include <array>
#include <vector>
#include <set>
#include <string>

#include "automation/Ctv2Loader.h"
#include "game/FeatureRegistry.h"
#include "platform/DrawCommand.h"
#include "platform/mFont.h"
#include "platform/mGraphics.h"
#include "shell/Fonts.h"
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

// The names over the figures, drawn after every figure: each is placed where it belongs unless
// it would cover a name placed before it, then it moves up a line (a few times at most). The
// own character's name is placed first, then other players', NPCs', monsters', items'.
class NameLabels {
 public:
  explicit NameLabels(const mFont& font) : font_(font) {}
  void add(int priority, const std::string& text, int x, int bottom, uint32_t rgb, const Char* who = nullptr) {
    if (!text.empty()) names_.push_back({priority, text, x, bottom, rgb, who});
  }
  // `beside` draws the features' marks beside each character's name where it was placed.
  void draw(mGraphics& g, FeatureRegistry& beside) {
    std::stable_sort(names_.begin(), names_.end(), [](const Name& a, const Name& b) { return a.priority < b.priority; });
    const int lineH = font_.getHeight();
    std::vector<std::array<int, 4>> placed;  // x, y, w, h
    for (const Name& n : names_) {
      const int w = font_.getWidth(n.text) + 2;
      int top = n.bottom - lineH;
      auto overlaps = [&](int y) {
        return std::any_of(placed.begin(), placed.end(), [&](const std::array<int, 4>& r) {
          return n.x - w / 2 < r[0] + r[2] && r[0] < n.x + w / 2 && y < r[1] + r[3] && r[1] < y + lineH;
        });
      };
      for (int tries = 0; tries < MAX_LIFTS && overlaps(top); ++tries) top -= lineH;
      placed.push_back({n.x - w / 2, top, w, lineH});
      drawName(g, n.text, n.x, top + lineH, n.rgb);
      if (n.who) beside.paintBesideName(g, *n.who, n.x + w / 2, top + lineH / 2);
    }
    names_.clear();
  }

 private:
  static constexpr int MAX_LIFTS = 4;
  struct Name {
    int priority;
    std::string text;
    int x, bottom;
    uint32_t rgb;
    const Char* who;
  };
  const mFont& font_;
  std::vector<Name> names_;
};

enum NamePriority { OWN_NAME, PLAYER_NAME, NPC_NAME, MOB_NAME, ITEM_NAME };

}  // namespace

void GameScr::showArrival(const std::string& mapName) {
  arrivalName = mapName;
  arrivalSteps = ARRIVAL_STEPS;
}

// A ring on the ground that tightens as the marker's life runs out, and an arrow bobbing
// over it; red for a tap on an object.
void GameScr::paintTapMarker(mGraphics& g) const {
  if (!clickMoving || clickMovingTimeOut <= 0) return;
  const uint32_t rgb = clickMovingRed ? 0xFF3030 : 0xFF8C1A;
  const int ring = 6 + clickMovingTimeOut / 3;
  const int top = clickToY - 16 - (clickMovingTimeOut % 10 < 5 ? 2 : 0);
  for (const auto& [dy, colour] : {std::pair{1, 0x402000u}, std::pair{0, rgb}}) {  // shadow, then marker
    g.setColor(colour);
    g.drawArc(clickToX - ring, clickToY - ring / 3 + dy, 2 * ring, 2 * ring / 3, 0, 360);
    for (int row = 0; row < 6; ++row) g.fillRect(clickToX - (6 - row), top + row + dy, 2 * (6 - row) + 1, 1);
  }
}

void GameScr::paintArrival(mGraphics& g) const {
  if (arrivalSteps <= 0 || arrivalName.empty()) return;
  const GameCanvas& c = main_.gameCanvas();
  const float alpha = std::min(1.0f, static_cast<float>(arrivalSteps) / ARRIVAL_FADE_STEPS);
  const int y = c.h / 3;
  g.setColor(0xFFFFFF, alpha);  // the alpha the text takes
  g.drawString(arrivalName, c.hw + 1, y + 1, Anchor::HCENTER | Anchor::TOP, 14, true, 0x000000);
  g.drawString(arrivalName, c.hw, y, Anchor::HCENTER | Anchor::TOP, 14, true, 0xFFF0A0);
  g.setColor(0xFFFFFF, 1.0f);
}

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

  auto sprite = [this](const std::string& path) { return spriteAt(path); };
  // Whether something standing at (x, y) can show in the view: its figure rises above its
  // feet and its name spreads to both sides, hence the margins.
  auto inView = [&](int x, int y) {
    return x >= cmx - VIEW_MARGIN && x <= cmx + canvas.w + VIEW_MARGIN && y >= cmy &&
           y <= cmy + canvas.h + VIEW_MARGIN;
  };
  NameLabels names(main_.fonts().tahoma_7b_white);
  auto figure = [&](const std::string& path, int x, int y, int w, int h, uint32_t rgb,
                    int priority, const std::string& name, uint32_t nameRgb) {
    if (!inView(x, y)) return;
    if (const Image* img = sprite(path)) {
      g.drawImage(*img, x, y, FEET);
      h = img->getHeight() / std::max(1, g.zoomLevel);  // pictures are made at the zoom level
    } else {
      g.setColor(rgb);
      g.fillRect(x - w / 2, y - h, w, h);
      g.setColor(0x000000);
      g.drawRect(x - w / 2, y - h, w, h);
    }
    names.add(priority, name, x, y - h - 2, nameRgb);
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
  const mFont& labelFont = main_.fonts().tahoma_7b_white;
  for (const auto& p : main_.popUps().vPopups) {
    if (!p->isPaint) continue;
    int line = p->cy;
    for (const auto& text : p->says) {
      // Kept whole inside the view: a label of an exit at the map's edge would be cut off.
      const int wBox = labelFont.getWidth(text) + 8;
      const int x = std::clamp(p->cx, cmx + wBox / 2 + 2, std::max(cmx + wBox / 2 + 2, cmx + canvas.w - wBox / 2 - 2));
      g.setColor(0x000000, 0.5f);
      g.fillRoundRect(x - wBox / 2, line - 12, wBox, 12, 4, 4);
      drawName(g, text, x, line, 0xFFFF80);
      line += 12;
    }
  }

  for (const auto& npc : map.vNpc) {
    const std::string& name = npc->template_ ? npc->template_->name : npc->cName;
    // An NPC whose body has a whole-body sheet is drawn from it once the sheet is here.
    const int transform = npc->cdir < 0 ? Transform::MIRROR : Transform::NONE;
    if (inView(npc->cx, npc->cy) && main_.ctv2Loader().Paint(g, npc.get(), npc->cx, npc->cy, npc->cdir, npc->cf, transform)) {
      names.add(NPC_NAME, name, npc->cx, npc->cy - (Ctv2Loader::KHUNG_CAO - Ctv2Loader::CHAN_Y) - 2, 0xFFFF00);
      continue;
    }
    figure("/npc/" + std::to_string(npc->templateId()) + ".png", npc->cx, npc->cy, 20, 34, 0xE0A030, NPC_NAME, name, 0xFFFF00);
  }
  const World& world = main_.world();
  for (const auto& mob : map.vMob) {
    if (mob->isDeadState()) continue;
    const MobTemplate* t = mob->getTemplate(world.arrMobTemplate);
    figure("/mob/" + std::to_string(mob->templateId) + ".png", mob->x, mob->y, mob->w, mob->h,
           mob->isBoss ? 0x9020C0 : 0xD03030, MOB_NAME, t ? t->name : "Quái " + std::to_string(mob->templateId),
           0xFFB0B0);
  }
  for (const auto& item : map.vItemMap) {
    if (!inView(item->x, item->y)) continue;
    g.setColor(0xFFD700);
    g.fillRect(item->x - 5, item->y - 10, 10, 10);
    names.add(ITEM_NAME, item->template_ ? item->template_->name : "", item->x, item->y - 12, 0xFFFFFF);
  }
  // Characters as the game draws them everywhere (head, body and legs), or from the whole-body
  // sheet the server sends for their body; the name just above.
  auto character = [&](const Char& c, uint32_t rgb, int priority, uint32_t nameRgb) {
    if (!inView(c.cx, c.cy)) return;
    const int transform = c.cdir < 0 ? Transform::MIRROR : Transform::NONE;
    int h = main_.ctv2Loader().Paint(g, &c, c.cx, c.cy, c.cdir, c.cf, transform)
                ? Ctv2Loader::KHUNG_CAO - Ctv2Loader::CHAN_Y
                : main_.gameCanvas().charFigure.paint(g, {c.head, c.body, c.leg, c.cgender}, c.cx, c.cy);
    if (h == 0) {
      h = 36;
      g.setColor(rgb);
      g.fillRect(c.cx - 9, c.cy - h, 18, h);
    }
    names.add(priority, c.cName, c.cx, c.cy - h - 2, nameRgb, &c);
  };
  for (const auto& c : map.vCharInMap) character(*c, 0x3070D0, PLAYER_NAME, 0xFFFFFF);
  paintTapMarker(g);
  const auto me = world.myChar;
  if (me) character(*me, 0x30B0F0, OWN_NAME, 0x80FF80);
  names.draw(g, main_.features());
  paintBurst(g);
  g.translate(cmx, cmy);
  paintSelectedSkill(g);
  paintArrival(g);
  chatField.paint(g);

  paintHud(g);
  if (popUpYesNo) popUpYesNo->paint(g);
  paintMenu(g);
  mScreen::paint(g);
}

}  // namespace kvo

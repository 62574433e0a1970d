// The fighting drawn over the map: the running skill animations, a marker over the focused
// object and the numbers rising from hits, in the map; then, on the screen, the own HP and KI
// bars with their numbers, the focused target's name and HP bar, the skill bar (the key
// digit of each slot, the selected skill lit, a shade while a skill cools down) and, while
// the own character is dead, the notice above the way back.
#include <algorithm>
#include <string>

#include "platform/base/mSystem.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "text/mResources.h"
#include "world/MapState.h"
#include "world/SkillPaint.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int BAR_W = 110, BAR_H = 9, BAR_X = 46, BAR_Y = 6;
constexpr int SLOT = 22, SLOT_GAP = 3, SLOT_COUNT = 10;
constexpr int TEXT = 8, SMALL_TEXT = 7;

uint32_t floaterColor(int32_t color) {
  switch (color) {
    case WorldEvent::CRITICAL: return 0xFF40FF;
    case WorldEvent::ORANGE: return 0xFFA020;
    case WorldEvent::RED: return 0xFF4040;
    case WorldEvent::GREEN: return 0x60FF60;
    case WorldEvent::YELLOW: return 0xFFE040;
    case WorldEvent::MISS: return 0xD0D0D0;
    default: return 0xFFFFFF;
  }
}

// A shadowed text, readable over the sky and the ground alike.
void outlined(mGraphics& g, const std::string& text, int x, int y, int anchor, int size, uint32_t rgb) {
  g.drawString(text, x + 1, y + 1, anchor, size, true, 0x000000);
  g.drawString(text, x, y, anchor, size, true, rgb);
}

// A bar with its caption and "value/full" on it.
void bar(mGraphics& g, int x, int y, int w, const std::string& caption, int64_t value, int64_t full, uint32_t rgb) {
  const int64_t shown = std::clamp<int64_t>(value, 0, std::max<int64_t>(full, 0));
  const int filled = full > 0 ? static_cast<int>(shown * (w - 2) / full) : 0;
  g.setColor(0x101010, 0.75f);
  g.fillRect(x, y, w, BAR_H);
  g.setColor(rgb);
  g.fillRect(x + 1, y + 1, filled, BAR_H - 2);
  g.setColor(0xF0F0F0);
  g.drawRect(x, y, w, BAR_H);
  outlined(g, caption + " " + std::to_string(shown) + "/" + std::to_string(std::max<int64_t>(full, 0)), x + w / 2, y + 1,
           Anchor::TOP | Anchor::HCENTER, SMALL_TEXT, 0xFFFFFF);
}

// A small arrow pointing down at (x, y).
void marker(mGraphics& g, int x, int y, int tick) {
  const int bob = (tick / 4) % 2;
  g.setColor(0xFFE040);
  for (int row = 0; row < 5; ++row) g.fillRect(x - 4 + row, y - 8 + row + bob, 9 - 2 * row, 1);
}

}  // namespace

const Image* GameScr::spriteAt(const std::string& path) {
  auto it = spriteCache.find(path);
  if (it == spriteCache.end()) it = spriteCache.emplace(path, main_.gameCanvas().loadImage(path)).first;
  return it->second && !it->second->empty() ? &*it->second : nullptr;
}

void GameScr::paintHud(mGraphics& g) {
  const World& world = main_.world();
  const MapState& map = main_.mapState();
  const GameCanvas& c = main_.gameCanvas();
  const auto me = world.myChar;
  if (!me) return;

  // ---- in the map ----
  g.translate(-cmx, -cmy);
  auto paintSkill = [&](const Char& ch) {
    if (!ch.skillPaint) return;
    const auto* frame = ch.skillPaint->currentFrame();
    if (!frame) return;
    const int x = ch.cx + ch.cdir * frame->dx, y = ch.cy + frame->dy;
    if (const Image* img = spriteAt("/icon/" + std::to_string(frame->imageId) + ".png")) {
      g.drawImage(*img, x, y, Anchor::VCENTER | Anchor::HCENTER);
    } else {
      g.setColor(0xFFFFA0, 0.8f);
      g.fillRoundRect(x - 6, y - 6, 12, 12, 6, 6);
    }
  };
  for (const auto& ch : map.vCharInMap)
    if (ch) paintSkill(*ch);
  paintSkill(*me);

  struct Target {
    std::string name;
    int64_t hp = -1, hpFull = 0;
    int x = 0, top = 0;
    bool shown = false;
  } target;
  if (auto m = me->mobFocus.lock(); m && !m->isDeadState()) {
    const MobTemplate* t = m->getTemplate(world.arrMobTemplate);
    target = {t ? t->name : "Quái " + std::to_string(m->templateId), m->hp, m->maxHp, m->x, m->y - m->h - 12, true};
  } else if (auto ch = me->charFocus.lock()) {
    target = {ch->cName, ch->cHP, ch->cHPFull, ch->cx, ch->cy - 50, true};
  } else if (auto n = me->npcFocus.lock()) {
    target = {n->template_ ? n->template_->name : n->cName, -1, 0, n->cx, n->cy - 48, true};
  } else if (auto it = me->itemFocus.lock()) {
    target = {it->template_ ? it->template_->name : "", -1, 0, it->x, it->y - 24, true};
  }
  if (target.shown) marker(g, target.x, target.top, c.gameTick);
  for (const auto& f : floaters) {
    const bool critical = f.color == WorldEvent::CRITICAL;
    outlined(g, f.text, f.x, f.y - 30, Anchor::BOTTOM | Anchor::HCENTER, critical ? 12 : 9, floaterColor(f.color));
  }
  g.translate(cmx, cmy);

  // ---- on the screen ----
  const mResources& texts = main_.resources();
  outlined(g, me->cName, BAR_X, BAR_Y - 1, Anchor::TOP_LEFT, SMALL_TEXT, 0x80FF80);
  bar(g, BAR_X, BAR_Y + 9, BAR_W, texts.hp, me->cHP, me->cHPFull, 0xD03030);
  bar(g, BAR_X, BAR_Y + 9 + BAR_H + 2, BAR_W, texts.mp, me->cMP, me->cMPFull, 0x3070E0);

  if (target.shown) {
    const int w = 140, x = (c.w - w) / 2;
    outlined(g, target.name, c.w / 2, BAR_Y, Anchor::TOP | Anchor::HCENTER, TEXT, 0xFFD0A0);
    if (target.hp >= 0) bar(g, x, BAR_Y + 11, w, texts.hp, target.hp, target.hpFull, 0xE05020);
  }

  // The skill bar: the key slots 1 to 9 and 0, as the digit keys select them (a touch build
  // has its buttons instead); an open anti-bot question's keys take its place.
  if (main_.isPC) paintKeySkillBar(g);
  paintDeathNotice(g);
}

void GameScr::paintKeySkillBar(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const MapState& map = main_.mapState();
  const auto me = main_.world().myCharz();
  const int totalW = SLOT_COUNT * SLOT + (SLOT_COUNT - 1) * SLOT_GAP;
  const int x0 = (c.w - totalW) / 2, y0 = c.h - SLOT - 30;
  const int64_t now = mSystem::currentTimeMillis();
  for (int i = 0; i < SLOT_COUNT && !map.capcha.isOpen(); ++i) {
    const int x = x0 + i * (SLOT + SLOT_GAP);
    const auto& skill = map.skillSlots.keySkill[static_cast<size_t>(i)];
    const bool current = skill && skill == me->myskill;
    g.setColor(0x101010, 0.7f);
    g.fillRoundRect(x, y0, SLOT, SLOT, 4, 4);
    if (skill && skill->template_) {
      if (const Image* icon = spriteAt("/icon/" + std::to_string(skill->template_->iconId) + ".png"))
        g.drawImageScaled(*icon, x + 2, y0 + 2, SLOT - 4, SLOT - 4);
      const int64_t left = skill->coolDown - (now - skill->lastTimeUseThisSkill);
      if (skill->lastTimeUseThisSkill > 0 && left > 0 && skill->coolDown > 0) {
        const int shade = static_cast<int>(left * SLOT / skill->coolDown);
        g.setColor(0x000000, 0.6f);
        g.fillRect(x, y0 + SLOT - shade, SLOT, shade);
      }
    }
    g.setColor(current ? 0xFFE040 : 0x909090);
    g.drawRoundRect(x, y0, SLOT, SLOT, 4, 4);
    outlined(g, std::to_string((i + 1) % 10), x + 2, y0 + 1, Anchor::TOP_LEFT, SMALL_TEXT, current ? 0xFFE040 : 0xFFFFFF);
  }
  // The potions "*" drinks, and how many are left.
  const int x = x0 + totalW + 3 * SLOT_GAP;
  g.setColor(map.hpPotion > 0 ? 0xC02050 : 0x503040, 0.8f);
  g.fillRoundRect(x, y0, SLOT, SLOT, 4, 4);
  g.setColor(0x909090);
  g.drawRoundRect(x, y0, SLOT, SLOT, 4, 4);
  outlined(g, "*", x + 2, y0 + 1, Anchor::TOP_LEFT, SMALL_TEXT, 0xFFFFFF);
  outlined(g, std::to_string(map.hpPotion), x + SLOT / 2, y0 + SLOT - 9, Anchor::TOP | Anchor::HCENTER, SMALL_TEXT, 0xFFFFFF);
}

void GameScr::paintDeathNotice(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const mResources& texts = main_.resources();
  const auto me = main_.world().myCharz();
  if (me->statusMe == Char::A_DEAD || me->statusMe == Char::A_DEADFLY || me->meDead) {
    const int w = 200, h = 34, x = (c.w - w) / 2, y = c.h / 2 - 60;
    g.setColor(0x000000, 0.6f);
    g.fillRoundRect(x, y, w, h, 8, 8);
    outlined(g, texts.youDied, c.w / 2, y + 6, Anchor::TOP | Anchor::HCENTER, 11, 0xFF6060);
    outlined(g, texts.returnHome + " / " + texts.reviveHere, c.w / 2, y + 21, Anchor::TOP | Anchor::HCENTER, SMALL_TEXT, 0xFFFFFF);
  }
}

}  // namespace kvo

/*
 * Paints the hub's overlays on top of the game and turns taps into actions. Painting goes through
 * one entry that draws the information panels first and the shortcut buttons last; the hunting
 * panel hands its bottom edge to the player list so that the two do not overlap. Touch input runs
 * separately, but shares the layout, the anchor and the visibility test with the button painting,
 * so the places that react are the places drawn. Edit mode changes both sides: buttons are then
 * dragged instead of pressed, and two extra buttons store or reset the layout.
 */
#include "automation/ModFunc.h"
// What the hub draws over the game screen (players in the map, own stats, the focused enemy,
// the scrolling notice line, the lucky wheel's screen) and the shortcut buttons of touch
// builds with their edit mode.
#include <algorithm>

#include "automation/AutoXmap.h"
#include "automation/HuntAids.h"
#include "automation/HuntOverlay.h"
#include "automation/PickMob.h"
#include "automation/TextMatch.h"
#include "platform/Engine.h"
#include "platform/mFont.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Service.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr int LINE_H = 10;
constexpr int TEXT_SIZE = 7;
constexpr int LIST_X = 5, LIST_GAP = 4;
constexpr int STATS_W = 112, STATS_Y = 110;
constexpr int ENEMY_BAR_W = 150, ENEMY_BAR_H = 8, ENEMY_BAR_Y = 6;
constexpr int NOTIF_Y = 1, NOTIF_H = 11;
constexpr int BUTTON_D = 34;  // a shortcut button's diameter
constexpr int8_t BOSS_PK = 5;
constexpr int WHEEL_W = 150, WHEEL_Y = 40, WHEEL_ROWS = 8;

// The race tags of the players-in-map list, by gender.
constexpr const char* RACE_TAGS[] = {"NM", "NG", "NĐ"};

// The name is the key shared with the button layout and pressButton. A caption may hold one line
// break, which PaintButton splits into two centred lines.
struct ButtonFace {
  std::string_view name;
  const char* caption;
};
constexpr ButtonFace FACES[] = {{"Capsule", "Nang"},       {"Fusion", "Hợp\nthể"},   {"Zone", "Khu"},
                                {"MapLeft", "Trái"},       {"MapCenter", "Giữa"},    {"MapRight", "Phải"},
                                {"tanSatquai", "MOD"}};

// A name without an entry gets an empty caption, so its button is still drawn, only blank.
const char* captionOf(std::string_view name) {
  for (const ButtonFace& f : FACES)
    if (f.name == name) return f.caption;
  return "";
}

void drawText(mGraphics& g, const std::string& text, int x, int y, int anchor, uint32_t rgb, bool bold = true) {
  // A dark shadow keeps light text readable over the sky.
  g.drawString(text, x + 1, y + 1, anchor, TEXT_SIZE, bold, 0x000000);
  // Drawn second, so that the coloured copy covers the shadow wherever the two overlap.
  g.drawString(text, x, y, anchor, TEXT_SIZE, bold, rgb);
}

// The boss test comes first, so a boss shows no race. The clamp keeps the index within the three
// tags: a gender of 5 reads the last one, -1 the first.
std::string raceTag(const Char& c) {
  if (c.cTypePk == BOSS_PK) return "BOSS";
  return RACE_TAGS[static_cast<size_t>(std::clamp(c.cgender, 0, 2))];
}

// The hit area is a square with side d around the centre, edges included: with d = 34 it reaches
// 17 pixels each way, so the corners outside a round button count too.
bool inside(const HubPointer& p, int cx, int cy, int d) {
  return p.x >= cx - d / 2 && p.x <= cx + d / 2 && p.y >= cy - d / 2 && p.y <= cy + d / 2;
}

}  // namespace

// ---- the overlays ----------------------------------------------------------------------------

void ModFunc::paintOverlay(mGraphics& g) {
  Paint(g);
  const Point anchor = buttonAnchor();
  PaintButton(g, anchor.x, anchor.y);
}

void ModFunc::Paint(mGraphics& g) {
  paintNotifLine(g);
  if (notifBoss) paintBossNotices(g);
  if (lineToBoss) paintBossLines(g);
  const int huntBottom = paintHunting(g);
  // An unchanged TOP means that no hunting panel was drawn, and the list takes its place;
  // otherwise the list starts LIST_GAP below the panel.
  if (showCharsInMap) paintCharsInMap(g, huntBottom == HuntOverlay::TOP ? HuntOverlay::TOP : huntBottom + LIST_GAP);
  // Own stats give way while the buttons are being edited.
  if (showInfoMe && !isEditButton) paintInfoMe(g);
  paintFocusedEnemy(g);
  if (isShowFilterList) filterWindow.paint(g, listFilterItems, isAutoFilterItem);
  if (isPaintThuongDe) paintThuongDe(g);
}

// The wheel's screen: what the server's last -127 named, and the gold the spins draw on.
void ModFunc::paintThuongDe(mGraphics& g) {
  const auto& items = p_.world.luckyRoundItems;
  const int rows = std::min<int>(static_cast<int>(items.size()), WHEEL_ROWS);
  // The three extra rows leave room for the title and the gold line: 8 items give 10 * 11 + 6 =
  // 116 pixels, an empty list 36.
  const int x = (p_.host.canvasWidth() - WHEEL_W) / 2, h = LINE_H * (rows + 3) + 6;
  g.setColor(0x301050, 0.8f);
  g.fillRect(x, WHEEL_Y, WHEEL_W, h);
  g.setColor(0xFFD040);
  g.drawRect(x, WHEEL_Y, WHEEL_W, h);
  const int cx = x + WHEEL_W / 2;
  drawText(g, "Vòng quay may mắn", cx, WHEEL_Y + 3, Anchor::TOP | Anchor::HCENTER, 0xFFD040);
  for (int i = 0; i < rows; ++i) {
    const auto t = p_.world.itemTemplates.get(items[static_cast<size_t>(i)]);
    drawText(g, t ? t->name : "?", cx, WHEEL_Y + 3 + LINE_H * (i + 1), Anchor::TOP | Anchor::HCENTER, 0xFFFFFF, false);
  }
  const auto self = me();
  drawText(g, "Vàng: " + std::to_string(self ? self->xu : 0), cx, WHEEL_Y + 3 + LINE_H * (rows + 1) + 4,
           Anchor::TOP | Anchor::HCENTER, 0x80FF80);
}

// ---- the filter window -----------------------------------------------------------------------

void ModFunc::showFilterList(bool shown) {
  // The window is placed only on the change from hidden to shown, so showing it again while it is
  // open does not place it anew.
  if (shown && !isShowFilterList) filterWindow.place(p_.host.canvasWidth());
  if (!shown) filterWindow.closed();
  isShowFilterList = shown;
}

void ModFunc::filterListInput() {
  const HubPointer p = p_.host.pointer();
  const auto out = filterWindow.input(p, p_.host.canvasWidth(), p_.host.canvasHeight(),
                                      static_cast<int>(listFilterItems.size()));
  // Input that the window does not claim leaves the pointer untaken.
  if (!out.handled) return;
  p_.host.takePointer();
  if (out.close) showFilterList(false);
  if (out.flipAuto) {
    isAutoFilterItem = !isAutoFilterItem;
    say(isAutoFilterItem ? "Đã bật auto lọc đồ" : "Đã tắt auto lọc đồ");
  }
  // A negative index means that nothing is to be removed. The upper bound keeps erase within the
  // list.
  if (out.remove >= 0 && out.remove < static_cast<int>(listFilterItems.size())) {
    listFilterItems.erase(listFilterItems.begin() + out.remove);
    say("Đã xóa vật phẩm khỏi danh sách lọc");
  }
}

// Only the front notice is drawn, at xNotif, which this method reads but does not move; the dark
// strip behind it spans the canvas whatever the text's length.
void ModFunc::paintNotifLine(mGraphics& g) {
  if (listNotifTichXanh.empty()) return;
  g.setColor(0x000000, 0.45f);
  g.fillRect(0, NOTIF_Y, p_.host.canvasWidth(), NOTIF_H);
  drawText(g, listNotifTichXanh.front(), xNotif, NOTIF_Y + 1, Anchor::TOP_LEFT, 0x60FF60);
}

// Right-aligned under the title, oldest first, each with its age; red on the map it names.
void ModFunc::paintBossNotices(mGraphics& g) {
  auto& notices = bossNotices.bossNotif();
  if (notices.empty()) return;
  const int right = p_.host.canvasWidth() - BossNotices::RIGHT_MARGIN;
  const std::string here = p_.tileMap.mapName;
  int widest = 0;
  for (size_t i = 0; i < notices.size(); ++i) {
    auto& b = notices[i];
    const std::string line = b.line(now());
    const bool isHere = b.isHere(here);
    // A notice for the current map sits two pixels lower than its row, besides turning red.
    const int y = BossNotices::TOP + BossNotices::ROW * static_cast<int>(i) + (isHere ? 2 : 0);
    // The measured width is stored in the notice itself as well as used for its backdrop, so it
    // follows the text as the age in it changes.
    b.stringLength = mFont(p_.engine.fonts(), TEXT_SIZE, 0xFFFFFF, true).getWidth(line);
    widest = std::max(widest, b.stringLength);
    g.setColor(0x000000, 0.2f);
    g.fillRect(right - b.stringLength - 3, y + 3, b.stringLength + 2, BossNotices::ROW);
    drawText(g, line, right, y, Anchor::TOP | Anchor::RIGHT, isHere ? 0xFF4040 : 0xFFA030);
  }
  // Title and frame come after the loop because the frame needs the widest line, known only once
  // every notice has been measured.
  drawText(g, BossNotices::TITLE, right, BossNotices::TOP - BossNotices::ROW - 2, Anchor::TOP | Anchor::RIGHT, 0xFFFFFF);
  g.setColor(0xFFFFFF, 0.5f);
  g.drawRect(right - widest - 5, BossNotices::TOP - 1, widest + 8, BossNotices::ROW * static_cast<int>(notices.size()) + 6);
}

// A red line from the own character to every boss on the map, in screen coordinates, at body
// height and two pixels thick so that it does not vanish along the ground.
void ModFunc::paintBossLines(mGraphics& g) {
  const auto self = me();
  if (!self) return;
  constexpr int BODY = 14;
  const Point cam = p_.host.camera();
  // World positions become screen positions by subtracting the camera. Both ends are raised by the
  // same BODY, so the line runs from body to body instead of from foot to foot.
  const int x1 = self->cx - cam.x, y1 = self->cy - BODY - cam.y;
  g.setColor(0xFF2020);
  for (const auto& c : p_.map.vCharInMap) {
    if (!c || !isMarkedBoss(*c)) continue;
    const int x2 = c->cx - cam.x, y2 = c->cy - BODY - cam.y;
    g.drawLine(x1, y1, x2, y2);
    g.drawLine(x1, y1 + 1, x2, y2 + 1);
  }
}

// While a massacre or the go-back point is on: what the hunting does, and its target marked.
int ModFunc::paintHunting(mGraphics& g) {
  // Returns the lower edge for the player list. When the overlay is not shown the result is
  // exactly TOP, which Paint takes as "nothing drawn".
  const PickMob& pick = p_.pickMob;
  if (!HuntOverlay::shown(pick, pick.isGoBack)) return HuntOverlay::TOP;
  const auto self = me();
  const auto& mapNames = formats::WorldData::builtin().names();
  const auto& templates = p_.world.arrMobTemplate;
  // Map and monster ids are checked against their tables before the lookup; one outside them is
  // shown as a number, such as "MAP 999" or "#999", instead of reading past the end.
  HuntOverlayView view{
      pick,
      pick.isGoBack,
      pick.mapGoback >= 0 && pick.mapGoback < static_cast<int32_t>(mapNames.size())
          ? mapNames[static_cast<size_t>(pick.mapGoback)]
          : "MAP " + std::to_string(pick.mapGoback),
      pick.zoneGoback,
      pick.xGoback,
      pick.yGoback,
      [&templates](int32_t id) {
        return id >= 0 && id < static_cast<int32_t>(templates.size()) ? templates[static_cast<size_t>(id)].name
                                                                     : "#" + std::to_string(id);
      },
      {}};
  const Point cam = p_.host.camera();
  if (self) {
    // A focused monster wins over a focused character, and the character counts only while
    // tsPlayer is on. Both are weak references, so a target that no longer exists leaves the
    // target text empty.
    if (const auto mob = self->mobFocus.lock()) {
      const MobTemplate* t = mob->getTemplate(templates);
      view.target = (t ? t->name : "?") + " [" + std::to_string(mob->hp) + "/" + std::to_string(mob->maxHp) + "]";
      HuntOverlay::paintTarget(g, mob->x - cam.x, mob->y - cam.y);
    } else if (const auto c = self->charFocus.lock(); c && pick.tsPlayer) {
      view.target = c->cName + " [" + std::to_string(c->cHP) + "/" + std::to_string(c->cHPFull) + "]";
      HuntOverlay::paintTarget(g, c->cx - cam.x, c->cy - cam.y);
    }
  }
  const mFont font(p_.engine.fonts(), HuntOverlay::TEXT_SIZE, 0xFFFFFF, false);
  return HuntOverlay::paint(g, HuntOverlay::LEFT, HuntOverlay::TOP, HuntOverlay::lines(view),
                            [&font](const std::string& s) { return font.getWidth(s); });
}

// From `top` down the left column, under the variant switch button and the hunting overlay.
void ModFunc::paintCharsInMap(mGraphics& g, int top) {
  // Keeps 60 pixels free at the bottom but allows at least one row: a canvas 320 high with top at
  // 100 gives (320 - 100 - 60) / 10 = 16 rows.
  const int maxLines = std::max(1, (p_.host.canvasHeight() - top - 60) / LINE_H);
  std::map<int32_t, BanGhiHud> kept;
  int line = 0;
  bool cut = false;
  for (const auto& c : p_.map.vCharInMap) {
    if (!c || toLowerUtf8(c->cName) == "trọng tài") continue;
    BanGhiHud& hud = kept[c->charID];
    // Last frame's entry is moved over, so the text is rebuilt only when the name, HP, full HP or
    // tag differs from what it was made from.
    if (auto old = bangChuoiHud.find(c->charID); old != bangChuoiHud.end()) hud = std::move(old->second);
    const std::string tag = raceTag(*c);
    if (hud.text.empty() || hud.ten != c->cName || hud.hp != c->cHP || hud.hpFull != c->cHPFull || hud.gioiTinh != tag) {
      hud = {c->cName + " [" + std::to_string(c->cHP) + "/" + std::to_string(c->cHPFull) + "] - " + tag, c->cName,
             c->cHP, c->cHPFull, tag};
    }
    // The loop goes on past the last row instead of breaking, so that characters without a row
    // keep their cached text too.
    if (line >= maxLines) {
      cut = true;
      continue;
    }
    drawText(g, hud.text, LIST_X, top + line * LINE_H, Anchor::TOP_LEFT, tag == "BOSS" ? 0xFF6060 : 0xFFFFFF, false);
    ++line;
  }
  if (cut) drawText(g, "...", LIST_X, top + line * LINE_H, Anchor::TOP_LEFT, 0xFFFFFF, false);
  // Replacing the whole table drops the entries of characters no longer on the map, so it does not
  // grow from map to map.
  bangChuoiHud = std::move(kept);
}

void ModFunc::paintInfoMe(mGraphics& g) {
  const int64_t t = now();
  // The pet's figures are asked for from the paint path, at most once per PET_INFO_MS and only
  // while this panel is drawn. The time is noted with the request, so later frames do not repeat
  // it while the answer is pending.
  if (t - lastPetInfo_ >= PET_INFO_MS) {
    lastPetInfo_ = t;
    p_.service.petInfo();
  }
  const int x = p_.host.canvasWidth() - STATS_W;
  // Under the boss list when it is drawn.
  const auto notices = static_cast<int>(bossNotices.bossNotif().size());
  // STATS_Y is the highest the panel may start; a long boss list pushes it further down.
  int y = notifBoss && notices > 0 ? std::max(STATS_Y, BossNotices::TOP + BossNotices::ROW * notices + 10) : STATS_Y;
  // Each call draws at the current y and moves it one line on, so the order of the calls is the
  // order on screen.
  auto row = [&](const std::string& text, uint32_t rgb = 0xFFFFFF) {
    drawText(g, text, x, y, Anchor::TOP_LEFT, rgb, false);
    y += LINE_H;
  };
  auto stats = [&](const Char& c) {
    row("SM: " + std::to_string(c.cPower));
    row("TN: " + std::to_string(c.cTiemNang));
    row("SĐ: " + std::to_string(c.cDamFull));
    row("Giáp: " + std::to_string(c.cDefull));
  };
  row("Sư Phụ :", 0xFFE060);
  stats(*me());
  const auto pet = p_.world.myPet;
  if (!pet) return;
  row("Đệ Tử :", 0xFFE060);
  stats(*pet);
  row("HP : " + std::to_string(pet->cHP));
  row("MP : " + std::to_string(pet->cMP));
}

void ModFunc::paintFocusedEnemy(mGraphics& g) {
  const auto me = this->me();
  const auto enemy = me->charFocus.lock();
  if (!enemy || !me->isMeCanAttackOtherPlayer(*enemy, formats::WorldData::builtin().mapKind(p_.tileMap.mapID))) return;
  const int x = (p_.host.canvasWidth() - ENEMY_BAR_W) / 2;
  // A full value of at least 1 prevents a division by zero, and the clamp keeps the bar inside its
  // frame.
  const int64_t full = std::max<int64_t>(1, enemy->cHPFull);
  const int64_t hp = std::clamp<int64_t>(enemy->cHP, 0, full);
  g.setColor(0x202020, 0.8f);
  g.fillRect(x - 1, ENEMY_BAR_Y - 1, ENEMY_BAR_W + 2, ENEMY_BAR_H + 2);
  // Green above half, yellow above a quarter, otherwise red. With 50 of 200 HP neither 100 > 200
  // nor 200 > 200 holds, so the bar is red and 150 * 50 / 200 = 37 pixels wide.
  g.setColor(hp * 2 > full ? 0x30D030 : hp * 4 > full ? 0xE0D020 : 0xE03030);
  g.fillRect(x, ENEMY_BAR_Y, static_cast<int>(ENEMY_BAR_W * hp / full), ENEMY_BAR_H);
  // The number is the unclamped HP, so it can differ from what the bar shows.
  drawText(g, std::to_string(enemy->cHP), x + ENEMY_BAR_W / 2, ENEMY_BAR_Y - 1, Anchor::TOP | Anchor::HCENTER, 0xFFFFFF);
  std::vector<std::string> states;
  if (enemy->isMonkey) states.emplace_back("Đang biến khỉ");
  if (enemy->isSleep) states.emplace_back("Bị thôi miên");
  if (enemy->isHold) states.emplace_back("Bị trói");
  if (enemy->isFreez) states.emplace_back("Bị đóng băng");
  if (enemy->isBlind) states.emplace_back("Bị choáng");
  int y = ENEMY_BAR_Y + ENEMY_BAR_H + 3;
  for (const auto& s : states) {
    drawText(g, s, x + ENEMY_BAR_W / 2, y, Anchor::TOP | Anchor::HCENTER, 0xFFC040);
    y += LINE_H;
  }
}

// ---- the shortcut buttons --------------------------------------------------------------------

Point ModFunc::buttonAnchor() const { return {p_.host.canvasWidth() - 45, p_.host.canvasHeight() / 2}; }

// Painting and touch both ask this, so a hidden button cannot be pressed. An open popup or chat
// hides the buttons and, with them, edit mode's controls.
bool ModFunc::buttonsShown() const {
  return !p_.host.isPC() && isShowButton && p_.host.onGameScreen() && !p_.host.popupShown() && !p_.host.chatOpen();
}

// On a 480 by 320 canvas the anchor is (435, 160), which puts the two buttons at x 285 and 337, y
// 260. A step of 52 leaves 4 pixels between buttons 48 wide.
Point ModFunc::editButtonAt(int which) const {
  const Point a = buttonAnchor();
  return {a.x - 150 + which * 52, a.y + 100};
}

void ModFunc::PaintButton(mGraphics& g, int32_t xAnchor, int32_t yAnchor) {
  if (!buttonsShown()) return;
  const mFont font(p_.engine.fonts(), TEXT_SIZE, 0x3A2408, true);
  for (const auto& b : buttonPositions.buttons()) {
    // Layout positions are offsets from the anchor, not screen coordinates, so the buttons follow
    // the canvas size.
    const int cx = xAnchor + b.at.x, cy = yAnchor + b.at.y;
    const bool held = dragged_ == b.name;
    g.setColor(isEditButton ? (held ? 0xF0C060 : 0xE8D8A8) : 0xF3DFB0, 0.85f);
    g.fillArc(cx - BUTTON_D / 2, cy - BUTTON_D / 2, BUTTON_D, BUTTON_D, 0, 360);
    g.setColor(isEditButton ? 0xC04020 : 0x6B4419);
    g.drawArc(cx - BUTTON_D / 2, cy - BUTTON_D / 2, BUTTON_D, BUTTON_D, 0, 360);
    const std::string caption = captionOf(b.name);
    const size_t nl = caption.find('\n');
    const int lines = nl == std::string::npos ? 1 : 2;
    // Centres the text block vertically: with a font 8 high, one line starts 4 pixels above the
    // centre, two lines start 8 above.
    int y = cy - lines * font.getHeight() / 2;
    font.drawString(g, caption.substr(0, nl), cx, y, mFont::CENTER);
    if (nl != std::string::npos) font.drawString(g, caption.substr(nl + 1), cx, y + font.getHeight(), mFont::CENTER);
  }
  if (!isEditButton) return;
  for (int i = 0; i < 2; ++i) {
    const Point at = editButtonAt(i);
    g.setColor(0xF3DFB0);
    g.fillRoundRect(at.x, at.y, 48, 20, 6, 6);
    g.setColor(0x6B4419);
    g.drawRoundRect(at.x, at.y, 48, 20, 6, 6);
    font.drawString(g, i == 0 ? "Lưu" : "Reset", at.x + 24, at.y + 4, mFont::CENTER);
  }
}

// Returns true only when a tap hit a notice and was used up; UpdateTouch then stops. This does not
// depend on the shortcut buttons being shown, so it also works on PC.
bool ModFunc::tapBossNotice() {
  if (!notifBoss || !p_.host.onGameScreen() || p_.host.popupShown()) return false;
  const HubPointer p = p_.host.pointer();
  if (!p.click || !p.justRelease) return false;
  const ShowBoss* notice = bossNotices.tapped(p.x, p.y, p_.host.canvasWidth());
  if (!notice) return false;
  p_.host.takePointer();
  GoToBoss(notice->mapID);
  return true;
}

void ModFunc::UpdateTouch() {
  if (tapBossNotice()) return;
  if (!buttonsShown()) {
    // Hiding the buttons ends a drag, so it does not resume under a later touch once they are
    // back.
    dragged_.reset();
    return;
  }
  const HubPointer p = p_.host.pointer();
  const Point a = buttonAnchor();
  if (isEditButton) {
    editButtons(p, a);
    return;
  }
  if (!p.click || !p.justRelease) return;
  // The first match in layout order wins where buttons overlap, since the loop ends with it.
  for (const auto& b : buttonPositions.buttons()) {
    if (!inside(p, a.x + b.at.x, a.y + b.at.y, BUTTON_D)) continue;
    p_.host.takePointer();
    pressButton(b.name);
    return;
  }
}

void ModFunc::pressButton(std::string_view name) {
  if (name == "Capsule") {
    UseItem(ITEM_CAPSULE_VIP);
  } else if (name == "Fusion") {
    useFusionEarrings();
  } else if (name == "Zone") {
    // The flag is set before the request, so it already stands when the zone list arrives.
    userOpenZones = true;
    p_.service.openUIZone();
  } else if (name == "MapLeft") {
    p_.autoXmap.LoadMapLeft();
  } else if (name == "MapCenter") {
    p_.autoXmap.LoadMapCenter();
  } else if (name == "MapRight") {
    p_.autoXmap.LoadMapRight();
  } else {
    // Every name not matched above ends here and opens the menu, "tanSatquai" among them.
    p_.map.playSound(SOUND_CLICK);
    OpenMenu();
  }
}

// A drag runs over several frames: the press picks a button, each frame with the pointer down
// moves it, and the release ends it. Save and reset are looked at only when no drag is under way.
void ModFunc::editButtons(const HubPointer& p, Point a) {
  if (p.justDown && !dragged_) {
    for (const auto& b : buttonPositions.buttons()) {
      if (inside(p, a.x + b.at.x, a.y + b.at.y, BUTTON_D)) {
        dragged_ = b.name;
        p_.host.takePointer();
        break;
      }
    }
  }
  if (dragged_ && p.down) {
    // The button's centre jumps to the pointer, as an offset from the anchor limited to MAX_OFFSET
    // on each axis. This changes only the layout in memory.
    buttonPositions.move(*dragged_, {std::clamp(p.x - a.x, -ButtonLayout::MAX_OFFSET, ButtonLayout::MAX_OFFSET),
                                     std::clamp(p.y - a.y, -ButtonLayout::MAX_OFFSET, ButtonLayout::MAX_OFFSET)});
    return;
  }
  // The release of a drag is used up here, so letting go of a button over save or reset does not
  // trigger them.
  if (dragged_) {
    dragged_.reset();
    p_.host.takePointer();
    return;
  }
  if (!p.click || !p.justRelease) return;
  for (int i = 0; i < 2; ++i) {
    const Point at = editButtonAt(i);
    if (p.x < at.x || p.x > at.x + 48 || p.y < at.y || p.y > at.y + 20) continue;
    p_.host.takePointer();
    // Reset restores the defaults before the shared save below, so both choices write the layout
    // that is then in force.
    if (i == 1) buttonPositions = ButtonLayout::defaults();
    p_.rms().saveRMSString(RecordNames::buttonPositions, buttonPositions.format());
    say(i == 0 ? "Đã lưu vị trí các nút" : "Đã reset vị trí các nút về mặc định");
    return;
  }
}

}  // namespace kvo

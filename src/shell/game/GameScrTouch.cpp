// The touch controls of the game screen on builds that are not desktop builds: the skill
// buttons in one or two rows, the potion button and, with the on-screen stick switched on
// (record "analog"), the stick with the fire and target buttons. Each ends in what the keys
// reach: the stick holds the direction slots, fire and potion press their slots, the target
// button takes the next focus and a skill button selects its skill.
#include <algorithm>

#include "game/Fighting.h"
#include "game/GamePad.h"
#include "platform/mGraphics.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/World.h"

namespace kvo {

namespace {

// The hit tests and the drawing both take these sizes, so a changed value moves the picture and
// the touch area together.
constexpr int32_t FIRE_SIZE = 40, TARGET_SIZE = 34, POTION_SIZE_STICK = 34, POTION_SIZE = 40;
// EDGE is both the inset from the right and bottom edges and the step between buttons. The 40 px
// fire button at w - 45 ends 5 px from the edge; the target button starts at h - 90 and ends at h
// - 56, 11 px above the fire button.
constexpr int32_t EDGE = 45, SECOND_ROW_UP = 32;
constexpr int32_t ROWS_FROM = 6;  // six slots or more: two rows
constexpr int32_t ROW_SLOTS = 5;

bool dead(const Char& me) { return me.statusMe == Char::A_DEAD; }

}  // namespace

bool GameScr::touchPadShown() const { return !main_.isPC; }

// The saved choice is read once; later calls only rebuild the pad for a new canvas size, so a
// switch made meanwhile is kept. Where isIPhone is false the record is not read and the stick
// starts off.
void GameScr::loadGamePad() {
  const GameCanvas& c = main_.gameCanvas();
  if (!analogLoaded_) {
    isAnalog = main_.isIPhone && main_.rms().loadRMSInt(RecordNames::analog) != 0 ? 1 : 0;
    analogLoaded_ = true;
  }
  gamePad = std::make_unique<GamePad>(c.w, c.h);
}

void GameScr::analogToolOption() {
  isAnalog = isAnalog != 0 ? 0 : 1;
  // Set before the layout runs: setSkillBarPosition may call loadGamePad, which would otherwise
  // read isAnalog afresh and, where isIPhone is false, undo the switch.
  analogLoaded_ = true;
  main_.rms().saveRMSInt(RecordNames::analog, isAnalog);
  setSkillBarPosition();
}

// Works in two passes: the first places the bar for a canvas without touch, the second moves the
// origin for touch and lays the rows again. It has to run again whenever the canvas size, the slot
// count or the stick setting changes.
void GameScr::setSkillBarPosition() {
  const GameCanvas& c = main_.gameCanvas();
  if (!gamePad || gamePad->canvasW() != c.w || gamePad->canvasH() != c.h) loadGamePad();
  const auto n = static_cast<int32_t>(main_.mapState().skillSlots.onScreenSkill.size());
  xS.assign(static_cast<size_t>(n), 0);
  yS.assign(static_cast<size_t>(n), 0);
  wSkill = 30;
  if (c.w > 320) {
    wSkill = 40;
    xSkill = 10;
    ySkill = c.h - wSkill + 7;
  } else {
    xSkill = gW2 - (wSkill * n) / 2 - 25;
    ySkill = gH - wSkill - 6;
  }
  layRows();
  xHP = wSkill * n;
  yHP = ySkill;
  if (!c.isTouch) return;
  xSkill = 17;
  ySkill = c.h - 40;
  // On a small pad with the stick on, the potion button continues the skill row, at 200 for five
  // slots of 40. Otherwise it takes the bottom right corner, from which setTouchBtn moves it left
  // on larger pads to make room for the fire button.
  if (gamePad->isSmallGamePad && isAnalog == 1) {
    xHP = wSkill * n;
    yHP = ySkill;
  } else {
    xHP = c.w - EDGE;
    yHP = c.h - EDGE;
  }
  setTouchBtn();
  // Needed a second time because yS holds absolute positions taken from ySkill, and setTouchBtn
  // may have changed wSkill, which spaces xS.
  layRows();
}

// xS is relative to xSkill while yS is absolute. With ten slots of 40, slots 0 to 4 stand at 0 to
// 160 on ySkill, and slots 5 to 9 repeat those offsets 32 px higher.
void GameScr::layRows() {
  const auto n = static_cast<int32_t>(xS.size());
  for (int32_t i = 0; i < n; ++i) {
    const bool upper = n >= ROWS_FROM && i >= n / 2;
    xS[static_cast<size_t>(i)] = wSkill * (upper ? i - n / 2 : i);
    yS[static_cast<size_t>(i)] = upper ? ySkill - SECOND_ROW_UP : ySkill;
  }
}

void GameScr::setTouchBtn() {
  if (isAnalog == 0) return;
  const GameCanvas& c = main_.gameCanvas();
  xF = xTG = c.w - EDGE;
  yF = c.h - EDGE;
  yTG = c.h - 2 * EDGE;
  // The large pad reserves its zone at the left, so the skill row starts 20 px beyond it with
  // narrower slots.
  if (gamePad->isLargeGamePad) {
    wSkill = 35;
    xSkill = gamePad->wZone + 20;
    xHP = xF - EDGE;
  } else if (gamePad->isMediumGamePad) {
    xHP = xF - EDGE;
  }
}

// ---- the touch pass --------------------------------------------------------------------------

void GameScr::updateKeyTouchControl() {
  if (!touchPadShown() || isNotPaintTouchControl() || !gamePad) return;
  GameCanvas& c = main_.gameCanvas();
  // Cleared on each pass that gets here, so a button stays lit only while the pointer is held on
  // it.
  c.keyTouch = -1;
  // Must be read before updateGamePad, since the stick may end its hold during that call and the
  // release check below needs the earlier state.
  const bool stickWasHeld = gamePad->isGamePad;
  // The order decides who gets a tap: the first button to complete one clears the pointer flags,
  // so a later button sees nothing in the same pass.
  updateGamePad();
  updatePotionButton();
  if (main_.mapState().capcha.isOpen()) {
    updateKeyTouchCapcha();
  } else if (!updateSkillButtons()) {
    return;  // a charge holds the rest of the pass
  }
  // A lifted finger lets go of the direction slots; the lift that ends the stick's hold is no
  // tap on the map (the stick has let go of its slots already, so they cannot tell).
  if (c.isPointerJustRelease) {
    InputBinder& in = c.input;
    const InputAction released[] = {InputAction::UpLeft, InputAction::Up, InputAction::UpRight, InputAction::Left,
                                    InputAction::Right};
    if ((stickWasHeld && c.releaseLiftedStick) ||
        std::any_of(std::begin(released), std::end(released), [&](InputAction a) { return in.held(a); }))
      c.isPointerJustRelease = false;
    for (InputAction a : released) c.keyHold[static_cast<size_t>(in.slotOf(a))] = false;
  }
}

// A tap is complete once both the click and the release flag are set. Success consumes it by
// clearing all three flags; a false result leaves them untouched for the next taker.
bool GameScr::completedTap() {
  GameCanvas& c = main_.gameCanvas();
  if (!c.isPointerClick || !c.isPointerJustRelease) return false;
  c.isPointerJustDown = c.isPointerClick = c.isPointerJustRelease = false;
  return true;
}

void GameScr::updateGamePad() {
  GameCanvas& c = main_.gameCanvas();
  const auto me = main_.world().myCharz();
  if (isAnalog == 0 || dead(*me)) return;
  if (c.isPointerHoldIn(xF, yF, FIRE_SIZE, FIRE_SIZE)) {
    c.keyTouch = KEY_TOUCH_FIRE;
    if (completedTap()) c.input.tap(InputAction::Fire);
  }
  gamePad->update(c.stick, isAnalog, me->statusMe == Char::A_JUMP, c.input);
  if (c.isPointerHoldIn(xTG, yTG, TARGET_SIZE, TARGET_SIZE)) {
    c.keyTouch = KEY_TOUCH_TARGET;
    // Dropped as soon as the finger rests on the button, not just on release, so that code reading
    // these flags later does not take the press as its own.
    c.isPointerJustDown = false;
    isPointerDowning = false;
    if (completedTap()) main_.fighting().findNextFocusByKey();
  }
}

void GameScr::updatePotionButton() {
  GameCanvas& c = main_.gameCanvas();
  // Has to match the size chosen in paintSkillButtons, or the touch area and the drawn button
  // drift apart.
  const int32_t size = isAnalog != 0 ? POTION_SIZE_STICK : POTION_SIZE;
  if (!c.isPointerHoldIn(xHP, yHP, size, size) || dead(*main_.world().myCharz()) || main_.mapState().capcha.isOpen())
    return;
  c.keyTouch = KEY_TOUCH_POTION;
  c.isPointerJustDown = false;
  isPointerDowning = false;
  if (completedTap()) c.input.tap(InputAction::UsePotion);
}

// Returns false only during a charge, which makes the caller stop its pass; a press that hits no
// button still returns true. During a charge keyTouchSkill keeps its last value, because the reset
// comes after that check.
bool GameScr::updateSkillButtons() {
  if (!isHaveSelectSkill) return true;
  if (main_.fighting().isCharging()) return false;
  GameCanvas& c = main_.gameCanvas();
  keyTouchSkill = -1;
  const int32_t s = wSkill;
  auto row = [&](size_t i) {
    // One rectangle covers a whole row, five slots wide whatever the number of slots. The s / 2
    // and 12 offsets are those of the drawing and of the index calculation below, so the three
    // must change together.
    return c.isPointerHoldIn(xSkill + xS[i] - s / 2 + 12, yS[i] - s / 2 + 12, ROW_SLOTS * s, s);
  };
  if (xS.empty()) return true;
  // The size check also guards the subscript xS[5] that the upper row's test uses.
  const bool twoRows = nSkill >= ROWS_FROM && xS.size() > static_cast<size_t>(ROW_SLOTS);
  if (!row(0) && !(twoRows && row(ROW_SLOTS))) return true;
  c.isPointerJustDown = false;
  isPointerDowning = false;
  // Undoes the drawing offset and divides by the slot width. With s = 40 and xSkill = 17 the row
  // starts at 9, so a press at x = 100 gives (100 - 17 + 20 - 12) / 40 = 2, the third slot.
  int32_t index = (c.pxLast - xSkill - xS[0] + s / 2 - 12) / s;
  // The rows overlap: with s = 40 the upper one covers ySkill - 40 to ySkill and the lower one
  // starts at ySkill - 8. A press in the shared 8 px counts as the upper row.
  if (twoRows && c.pyLast < yS[0]) index += ROW_SLOTS;
  keyTouchSkill = index;
  if (!completedTap()) return true;
  auto& slots = main_.mapState().skillSlots;
  // The row is tested five slots wide even when fewer exist, so the index is clamped: with three
  // slots, a tap at the fifth place selects the third.
  slots.selectedIndexSkill = std::clamp<int32_t>(index, 0, static_cast<int32_t>(slots.onScreenSkill.size()) - 1);
  indexSelect = std::max(indexSelect, 0);
  // An empty slot still becomes the selected index, but no skill is passed on.
  if (const auto& skill = slots.onScreenSkill[static_cast<size_t>(slots.selectedIndexSkill)])
    main_.fighting().doSelectSkill(skill, true);
  return true;
}

// ---- drawing ---------------------------------------------------------------------------------

void GameScr::paintTouchControls(mGraphics& g) {
  if (!touchPadShown() || !gamePad || main_.mapState().capcha.isShown()) return;
  paintSkillButtons(g);
  paintGamePad(g);
}

void GameScr::paintGamePad(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  if (isAnalog == 0 || dead(*main_.world().myCharz())) return;
  auto roundButton = [&](int32_t x, int32_t y, int32_t size, bool lit, const char* label, int32_t color) {
    g.setColor(lit ? 0xFFFFFF : color, lit ? 0.85f : 0.6f);
    g.fillArc(x, y, size, size, 0, 360);
    g.setColor(0x202020);
    g.drawArc(x, y, size, size, 0, 360);
    g.drawString(label, x + size / 2, y + size / 2 - 5, Anchor::TOP | Anchor::HCENTER, 9, true, 0x101010);
  };
  roundButton(xF, yF, FIRE_SIZE, c.keyTouch == KEY_TOUCH_FIRE, "Đánh", 0xE04040);
  roundButton(xTG, yTG, TARGET_SIZE, c.keyTouch == KEY_TOUCH_TARGET, "Chọn", 0x40A0E0);
  const GamePad& pad = *gamePad;
  g.setColor(0x303030, 0.45f);
  g.fillArc(pad.xC - GamePad::R, pad.yC - GamePad::R, 2 * GamePad::R, 2 * GamePad::R, 0, 360);
  g.setColor(0xE0E0E0, 0.8f);
  g.drawArc(pad.xC - GamePad::R, pad.yC - GamePad::R, 2 * GamePad::R, 2 * GamePad::R, 0, 360);
  constexpr int32_t KNOB = 12;
  g.setColor(pad.isGamePad ? 0xFFE060 : 0xD0D0D0, 0.9f);
  g.fillArc(pad.xM - KNOB, pad.yM - KNOB, 2 * KNOB, 2 * KNOB, 0, 360);
}

void GameScr::paintSkillButtons(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const auto& slots = main_.mapState().skillSlots;
  const auto me = main_.world().myCharz();
  const int32_t s = wSkill;
  // Below six skills only the first five slots are drawn, in line with the single row that takes
  // taps.
  const size_t shown = std::min(xS.size(), nSkill >= ROWS_FROM ? xS.size() : static_cast<size_t>(ROW_SLOTS));
  for (size_t i = 0; i < shown; ++i) {
    // The upper row's sixth button takes no taps: it is not drawn.
    if (nSkill >= ROWS_FROM && i + 1 == xS.size() && xS.size() > 2 * ROW_SLOTS) continue;
    const int32_t x = xSkill + xS[i] - s / 2 + 12, y = yS[i] - s / 2 + 12;
    const auto& skill = i < slots.onScreenSkill.size() ? slots.onScreenSkill[i] : nullptr;
    // Lit for the button under the finger and also for the skill in use, so two buttons can be lit
    // at once.
    const bool lit = keyTouchSkill == static_cast<int32_t>(i) || (skill && skill == me->myskill);
    // Nearly opaque: a monster behind an empty button must not look like its icon.
    g.setColor(0x101010, 0.85f);
    g.fillRoundRect(x + 1, y + 1, s - 2, s - 2, 6, 6);
    if (skill && skill->template_) {
      if (const Image* icon = spriteAt("/icon/" + std::to_string(skill->template_->iconId) + ".png"))
        g.drawImageScaled(*icon, x + 4, y + 4, s - 8, s - 8);
    }
    g.setColor(lit ? 0xFFE040 : 0xA0A0A0);
    g.drawRoundRect(x + 1, y + 1, s - 2, s - 2, 6, 6);
  }
  const int32_t size = isAnalog != 0 ? POTION_SIZE_STICK : POTION_SIZE;
  g.setColor(c.keyTouch == KEY_TOUCH_POTION ? 0xFFFFFF : 0xC02050, 0.75f);
  g.fillRoundRect(xHP, yHP, size, size, 8, 8);
  g.setColor(0x202020);
  g.drawRoundRect(xHP, yHP, size, size, 8, 8);
  g.drawString("HP", xHP + size / 2, yHP + size / 2 - 10, Anchor::TOP | Anchor::HCENTER, 9, true, 0xFFFFFF);
  g.drawString(std::to_string(main_.mapState().hpPotion), xHP + size / 2, yHP + size / 2 + 2, Anchor::TOP | Anchor::HCENTER, 8, true,
               0xFFFFFF);
}

}  // namespace kvo

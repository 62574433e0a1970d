/*
 * Collects a name, a race and a hair, shows the figure they make, and sends them once the name
 * passes nameRefusal. The buttons and the soft keys report to perform, which changes indexGender
 * and indexHair or talks to the session; paint and the preview read the same two indexes, so a
 * choice shows in the next frame. Both indexes go straight into hairID and the body tables, so
 * they must stay within 0 to 2 and 0 to 1.
 */
#include "shell/CreateCharScr.h"

#include <algorithm>

#include "platform/mGraphics.h"
#include "protocol/Service.h"
#include "shell/ChooseCharScr.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "shell/ServerListScreen.h"
#include "platform/base/Text.h"
#include "text/mResources.h"

namespace kvo {
namespace {

}  // namespace

CreateCharScr::CreateCharScr(Main& main) : mScreen(main), tAddName(main, MAX_NAME_BYTES) {
  center = std::make_shared<Command>(main, "Tạo", this, CREATE);
  left = std::make_shared<Command>(main, "Trở về", this, BACK);
  for (int i = 0; i < 3; ++i) {
    raceButtons_[static_cast<size_t>(i)] = std::make_shared<Command>(main, "", this, PICK_RACE, i);
  }
  hairButton_ = std::make_shared<Command>(main, "Đổi tóc", this, PICK_HAIR);
}

// Checks from short to long: 0 characters, 1 to 4, then 16 or more, so names of 5 to 15 pass. The
// caller trims first; spaces inside the name still count.
std::optional<std::string> CreateCharScr::nameRefusal(const std::string& name) {
  const size_t n = Utf8Chars::count(name);
  if (n == 0) return "Bạn chưa nhập tên nhân vật";
  if (n <= 4) return "Tên nhân vật quá ngắn";
  if (n >= 16) return "Tên nhân vật không được quá 15 kí tự";
  return std::nullopt;
}

void CreateCharScr::layout() {
  const GameCanvas& c = main_.gameCanvas();
  tAddName.width = 170;
  tAddName.x = c.hw - tAddName.width / 2;
  tAddName.y = c.hh - 50;
  const mResources& r = main_.resources();
  // The three are 70 wide and 80 apart, from hw - 115 to hw + 115, so the row is centred. A race
  // with no entry in MENUGENDER gets a numbered caption.
  for (size_t i = 0; i < raceButtons_.size(); ++i) {
    Command& b = *raceButtons_[i];
    b.caption = i < r.MENUGENDER.size() ? r.MENUGENDER[i] : "Tộc " + std::to_string(i + 1);
    b.w = 70;
    b.h = c.cmdH;
    b.x = c.hw - 115 + static_cast<int>(i) * 80;
    b.y = c.hh;
  }
  hairButton_->w = 90;
  hairButton_->h = c.cmdH;
  hairButton_->x = c.hw - 45;
  hairButton_->y = c.hh + 36;
}

void CreateCharScr::switchToMe() {
  ChooseCharScr::endLoginWaits(main_);
  isCreateChar = true;
  // Needed before the first paint, as the race captions and the button places are set there.
  layout();
  tAddName.setFocus(true);
  mScreen::switchToMe();
}

void CreateCharScr::update() {
  tAddName.update();
  // Set again each step because isPointerPressInside uses isFocus for the button being held.
  for (size_t i = 0; i < raceButtons_.size(); ++i) raceButtons_[i]->isFocus = static_cast<int32_t>(i) == indexGender;
}

void CreateCharScr::updateKey() {
  GameCanvas& c = main_.gameCanvas();
  tAddName.updatePointer();
  for (const auto& b : {raceButtons_[0], raceButtons_[1], raceButtons_[2], hairButton_}) {
    if (b->isPointerPressInside()) {
      // One tap does one thing: the return also keeps the soft keys from seeing it.
      c.isPointerClick = c.isPointerJustRelease = false;
      b->performAction();
      return;
    }
  }
  // Adding 2 modulo 3 steps back without going negative: 0 becomes 2.
  if (c.input.pressed(InputAction::Left)) indexGender = (indexGender + 2) % 3;
  if (c.input.pressed(InputAction::Right)) indexGender = (indexGender + 1) % 3;
  mScreen::updateKey();
}

void CreateCharScr::keyPress(int keyCode) { tAddName.keyPressed(keyCode); }

void CreateCharScr::onTextInput(std::string_view text) { tAddName.insertText(text); }

void CreateCharScr::perform(int32_t idAction, const std::any& p) {
  GameCanvas& c = main_.gameCanvas();
  switch (idAction) {
    case CREATE: {
      const std::string name = std::string(trim(tAddName.getText()));
      if (auto refusal = nameRefusal(name)) {
        c.startOKDlg(*refusal);
        return;
      }
      c.infoDlg.showWait();
      // Race 1 with hair 1 sends part id 3.
      const auto hair = hairID[static_cast<size_t>(indexGender)][static_cast<size_t>(indexHair)];
      main_.service().createChar(name, indexGender, hair);
      break;
    }
    case BACK:
      if (main_.loginScr().isLogin2) {
        c.startYesNoDlg(
            "Bạn sẽ mất tài khoản đang chơi và không thể khôi phục được nếu đổi tài khoản khác, bạn có đồng ý không ?",
            std::make_shared<Command>(main_, "Có", this, LEAVE_GUEST),
            std::make_shared<Command>(main_, "Không", this, STAY));
      } else {
        main_.session().close();
        main_.serverListScreen().switchToMe();
      }
      break;
    case LEAVE_GUEST:
      main_.session().close();
      c.endDlg();
      break;
    case STAY:
      c.endDlg();
      break;
    case PICK_RACE:
      // The pointer form of any_cast gives null for a payload that is not an int, and the race
      // then stays.
      if (const auto* race = std::any_cast<int>(&p)) indexGender = *race;
      break;
    case PICK_HAIR:
      // hairID gives each race the same number of hairs, so the index stays valid when the race
      // changes.
      indexHair = (indexHair + 1) % static_cast<int32_t>(hairID[0].size());
      break;
    default:
      break;
  }
}

void CreateCharScr::paint(mGraphics& g) {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  g.setColor(0x1B2A4A);
  g.fillRect(0, 0, c.w, c.h);
  f.tahoma_8b.drawString(g, "Tạo nhân vật", c.hw, tAddName.y - 40, mFont::CENTER);
  tAddName.name = "Tên nhân vật";
  tAddName.paint(g);
  for (size_t i = 0; i < raceButtons_.size(); ++i) {
    Paint::paintCommand(g, f, *raceButtons_[i], static_cast<int32_t>(i) == indexGender);
  }
  Paint::paintCommand(g, f, *hairButton_);
  f.tahoma_7_white.drawString(g, "Tóc " + std::to_string(indexHair + 1), c.hw, hairButton_->y + 32, mFont::CENTER);
  paintPreview(g);
  mScreen::paint(g);
}

// The figure the choices make, as the game will draw it, in a frame beside the choices.
void CreateCharScr::paintPreview(mGraphics& g) {
  GameCanvas& c = main_.gameCanvas();
  const auto race = static_cast<size_t>(indexGender);
  const CharFigure::Look look{hairID[race][static_cast<size_t>(indexHair)], defaultBody[race], defaultLeg[race],
                              indexGender};
  const int frameW = 60, frameH = 84;
  // At width 480 the frame starts at 379, right of the last race button; at 320 that place would
  // be 299, so the edge limit of 252 is used.
  const int x = std::min(c.w - frameW - 8, raceButtons_.back()->x + raceButtons_.back()->w + 24);
  const int y = tAddName.y;
  Paint::paintPopUp(g, x, y, frameW, frameH);
  c.charFigure.paint(g, look, x + frameW / 2, y + frameH - 18, PREVIEW_SCALE);
  main_.fonts().tahoma_7.drawString(g, raceButtons_[race]->caption, x + frameW / 2, y + frameH - 14, mFont::CENTER);
}

}  // namespace kvo

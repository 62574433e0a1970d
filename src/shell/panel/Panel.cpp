/*
 * Draws a tabbed side panel over the canvas and turns keys, taps, drags, the wheel and typed text
 * into selections and commands. Painting and pointer handling ask the current tab for its rows,
 * header and commands and pass the last two to layout(), so the boxes tapped are the boxes drawn.
 * The selected row, scroll offset, command focus and input line are shared by the tabs and start
 * afresh on a tab change. An open input line takes the keys first and replaces the command
 * buttons. layout() also stores the list height, which the scrolling methods depend on.
 */
#include "shell/panel/Panel.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/mGraphics.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/Paint.h"
#include "shell/SoundMn.h"
#include "shell/TextLines.h"
#include "shell/game/GameScr.h"

namespace kvo {

namespace {

// Client key codes the panel reads (text/MyKeyMap.cpp).
constexpr int32_t KEY_UP = -1, KEY_DOWN = -2, KEY_LEFT = -3, KEY_RIGHT = -4, KEY_FIRE = -5;

constexpr uint32_t TITLE_BAND = 0x6B4419, ROW_SELECTED = 0xD9B978, ROW_STRIPE = 0xEFD9A8, DETAIL_FILL = 0xFBF1DA;
// Sizes in canvas pixels. ICON has to stay within ROW_H: at 16 in 20, an icon has 2 pixels above
// and below it.
constexpr int MARGIN = 4, TITLE_H = 18, TAB_H = 14, GAP = 2, ROW_H = 20, ICON = 16, BUTTON_H = 18;
constexpr int MIN_BUTTON_W = 44, MAX_DETAIL_LINES = 5, OPEN_BUTTON = 30;

// With no current screen the cast gives null, which counts as not being on the game screen.
bool isGameScreen(const GameCanvas& c) { return dynamic_cast<const GameScr*>(c.currentScreen) != nullptr; }

}  // namespace

Panel::Panel(Main& main) : main_(main), field_(main, MAX_INPUT_BYTES) {}

Panel::~Panel() = default;

// ---- tabs ------------------------------------------------------------------------------

void Panel::addTab(std::unique_ptr<PanelTab> tab) { tabs_.push_back(std::move(tab)); }

// The panel keeps ownership; the pointer is only lent.
PanelTab* Panel::tab(std::string_view id) const {
  for (const auto& t : tabs_)
    if (t->id() == id) return t.get();
  return nullptr;
}

// Does nothing when the shown tab is chosen again, so its selection, scroll and input line survive
// a second tap on it.
void Panel::selectTab(size_t index, bool ask) {
  // Worked out before current_ is overwritten. A hidden panel counts as changed, so reopening on
  // the same tab also starts afresh and may ask the server.
  const bool changed = index != current_ || !shown_;
  current_ = index;
  if (!changed) return;
  closeInput();
  scroll_ = 0;
  commandFocus_ = -1;
  selected_ = 0;
  // The tab's preferred row is clamped to its list, and the scroll moves just far enough to show
  // it.
  selectRow(currentTab().preferredRow(), static_cast<int>(currentTab().rows().size()));
  if (ask) currentTab().opened();
}

// ---- showing ---------------------------------------------------------------------------

void Panel::show(std::string_view tabId, bool ask) {
  if (tabs_.empty()) return;
  // A list the server sends while the panel is shown fills its tab without pulling the player
  // back to it from the tab the keys have gone on to.
  if (!ask && shown_) return;
  // An empty or unknown id matches no tab and leaves the current one.
  size_t index = current_;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->id() == tabId) index = i;
  // Has to come before shown_ is set: selectTab() takes a still hidden panel as the sign that it
  // must reset and ask.
  selectTab(index, ask);
  shown_ = true;
}

// The current tab is kept, so a later show() without an id returns to it.
void Panel::hide() {
  closeInput();
  shown_ = false;
  dragging_ = false;
}

void Panel::reset() {
  hide();
  current_ = 0;
  selected_ = 0;
  scroll_ = 0;
  commandFocus_ = -1;
}

// ---- the input line --------------------------------------------------------------------

void Panel::openInput(std::string title, std::function<void(const std::string&)> send) {
  // Replaces any line already open, title and receiver together, and starts with an empty field.
  input_ = Input{std::move(title), std::move(send)};
  field_.clear();
  field_.setFocus(true);
}

void Panel::closeInput() {
  // The early return lets hide() and selectTab() call this freely without closing the keyboard
  // when no line was open.
  if (!input_) return;
  input_.reset();
  field_.clear();
  field_.isFocus = false;
  main_.closeKeyBoard();
}

// Needs an open input line, which keyPress() has checked. An empty text just closes the line.
void Panel::sendInput() {
  const std::string text = field_.getText();
  // Copied out, like the text, because closeInput() destroys the input and clears the field. The
  // receiver is called last, so a new line it opens is not closed again.
  const auto send = input_->send;
  closeInput();
  if (!text.empty()) send(text);
}

// ---- keys ------------------------------------------------------------------------------

bool Panel::keyPress(int32_t code) {
  GameCanvas& c = main_.gameCanvas();
  if (!shown_) {
    // While hidden, only the open key is taken, and not under a dialog or an open chat; other keys
    // go back to the caller as not taken.
    if (code != OPEN_KEY || !isGameScreen(c) || c.currentDialog != nullptr || c.isChatOpen || tabs_.empty()) return false;
    show();
    click();
    return true;
  }
  // Checked before the panel's own keys, so that typing the letter of OPEN_KEY enters it in the
  // field and does not hide the panel.
  if (input_) {
    if (code == ESCAPE_KEY) closeInput();
    else if (code == KEY_FIRE) sendInput();
    else field_.keyPressed(code);
    return true;
  }
  const auto rows = static_cast<int>(currentTab().rows().size());
  // A local list, so the command being run stays alive even if it changes the tab or its entries.
  auto commands = currentCommands();
  const int count = static_cast<int>(commands.size());
  switch (code) {
    case OPEN_KEY:
      hide();
      break;
    case ESCAPE_KEY:
      // Escape goes back one level at a time: from the commands to the list, then from the list to
      // hidden.
      if (commandFocus_ >= 0) commandFocus_ = -1;
      else hide();
      break;
    case KEY_LEFT:
    case KEY_RIGHT: {
      const int delta = code == KEY_LEFT ? -1 : 1;
      if (commandFocus_ >= 0) {
        moveCommandFocus(delta, count);
      } else {
        const auto n = static_cast<int>(tabs_.size());
        // Adding n before the remainder keeps a step left of the first tab from going negative:
        // with 5 tabs, (0 - 1 + 5) % 5 gives 4. There is at least one tab here, since show()
        // refuses to open without any.
        selectTab(static_cast<size_t>((static_cast<int>(current_) + delta + n) % n), true);
        click();
      }
      break;
    }
    case KEY_UP:
      // Up leaves the commands for the list without moving the selection, while Down has no effect
      // among the commands.
      if (commandFocus_ >= 0) commandFocus_ = -1;
      else selectRow(selected_ - 1, rows);
      break;
    case KEY_DOWN:
      if (commandFocus_ < 0) selectRow(selected_ + 1, rows);
      break;
    case KEY_FIRE:
      // A single command runs at once; with several, the first press only moves the focus to them
      // and the next one runs. A focus beyond a list that has since shrunk falls through to those
      // same two cases.
      if (commandFocus_ >= 0 && commandFocus_ < count) run(commands[static_cast<size_t>(commandFocus_)]);
      else if (count == 1) run(commands.front());
      else if (count > 1) commandFocus_ = 0;
      break;
    default:
      break;
  }
  // While shown the panel has the keys: the game does not walk or fire under it.
  return true;
}

// Returns false without an input line, telling the caller that the text was not used.
bool Panel::takeText(std::string_view utf8) {
  if (!shown_ || !input_) return false;
  field_.insertText(utf8);
  return true;
}

void Panel::selectRow(int row, int rowCount) {
  // An empty list gets selection 0, so code that uses selected_ as an index must check for rows
  // first.
  selected_ = rowCount <= 0 ? 0 : std::clamp(row, 0, rowCount - 1);
  keepSelectionInView(rowCount);
}

void Panel::moveCommandFocus(int delta, int count) {
  if (count <= 0) {
    commandFocus_ = -1;
    return;
  }
  // Wraps at both ends: with 3 commands, right from 2 gives (2 + 1 + 3) % 3 = 0 and left from 0
  // gives 2.
  commandFocus_ = (commandFocus_ + delta + count) % count;
}

// Also repairs the selection when the list has shrunk since the last call: row 7 of a list now 5
// long becomes 4. Callers that index by selected_ rely on this having run.
std::vector<PanelCommand> Panel::currentCommands() {
  const auto rows = currentTab().rows();
  // Row -1 asks the tab for the commands that need no entry.
  if (rows.empty()) return currentTab().commands(-1);
  selected_ = std::clamp(selected_, 0, static_cast<int>(rows.size()) - 1);
  return currentTab().commands(selected_);
}

void Panel::run(PanelCommand& command) {
  click();
  // Cleared before the command runs, because the command may open an input line, change the tab or
  // hide the panel.
  commandFocus_ = -1;
  if (command.run) command.run();
}

// ---- pointer ---------------------------------------------------------------------------

void Panel::update() {
  if (!shown_ || tabs_.empty()) return;
  GameCanvas& c = main_.gameCanvas();
  if (input_) field_.update();
  const auto rows = currentTab().rows();
  const int count = static_cast<int>(rows.size());
  // Besides giving the boxes, this refreshes listH_, which scrollBy() below uses as its limit.
  const Layout l = layout(currentCommands(), currentTab().header());
  if (c.scrollDelta != 0) {
    // A positive wheel step moves towards the top: a delta of 1 lowers the scroll by one row, 20
    // pixels.
    if (l.list.contains(c.pxMouse, c.pyMouse)) scrollBy(-c.scrollDelta * l.rowH, count);
    // Used up even with the mouse off the list, so the step is not left over for a later frame.
    c.scrollDelta = 0;
  }
  // What counts is where the press began, so a drag goes on when the pointer leaves the list and
  // one begun elsewhere does not scroll it.
  if (c.isPointerDown && l.list.contains(c.pxFirst, c.pyFirst)) {
    // The first frame measures from the press point, so movement before it is not lost. Going from
    // y 100 to 90 adds 10 to the scroll, and the content follows the finger up.
    if (!dragging_) dragLastY_ = c.pyFirst;
    dragging_ = true;
    if (c.isPointerMove) scrollBy(dragLastY_ - c.py, count);
    dragLastY_ = c.py;
  } else {
    dragging_ = false;
  }
  if (c.isPointerClick && c.isPointerJustRelease) {
    // Both flags are cleared before the tap is handled, wherever it fell, so the same tap is not
    // handled twice.
    c.isPointerClick = false;
    c.isPointerJustRelease = false;
    tapAt(c.px, c.py);
  }
}

// Tests the boxes in a fixed order: outside, close box, tabs, list, then the input line or the
// commands. The first that matches ends the search.
void Panel::tapAt(int x, int y) {
  const auto rows = currentTab().rows();
  auto commands = currentCommands();
  const Layout l = layout(commands, currentTab().header());
  if (!l.panel.contains(x, y)) {
    // A tap to the right of the panel hides it.
    if (x >= l.panel.x + l.panel.w) hide();
    return;
  }
  if (l.close.contains(x, y)) {
    click();
    hide();
    return;
  }
  for (size_t i = 0; i < l.tabs.size(); ++i) {
    if (!l.tabs[i].contains(x, y)) continue;
    click();
    selectTab(i, true);
    return;
  }
  if (l.list.contains(x, y) && !rows.empty()) {
    // With the list at y 40 and a scroll of 30, a tap at y 75 gives (75 - 40 + 30) / 20 = 3.
    const int row = (y - l.list.y + scroll_) / l.rowH;
    // A tap in the blank space below the last row keeps the selection.
    if (row < static_cast<int>(rows.size())) {
      selected_ = row;
      commandFocus_ = -1;
    }
    return;
  }
  // While a line is open there are no command boxes, so a tap anywhere else in the panel returns
  // the focus to the field.
  if (input_) {
    field_.setFocus(true);
    return;
  }
  for (size_t i = 0; i < l.commands.size() && i < commands.size(); ++i)
    if (l.commands[i].contains(x, y)) {
      run(commands[i]);
      return;
    }
}

void Panel::scrollBy(int pixels, int rowCount) {
  // The limit is the part of the list that does not fit: 10 rows in a height of 150 scroll by at
  // most 50. The inner max keeps the upper bound from falling below 0, as std::clamp requires.
  scroll_ = std::clamp(scroll_ + pixels, 0, std::max(0, rowCount * ROW_H - listH_));
}

// Moves the scroll by the least that shows the whole selected row: for row 9 in a height of 150
// the bottom edge is 200, so the scroll becomes 50. The last clamp takes care of a list that has
// become shorter.
void Panel::keepSelectionInView(int rowCount) {
  const int top = selected_ * ROW_H;
  if (top < scroll_) scroll_ = top;
  if (top + ROW_H > scroll_ + listH_) scroll_ = top + ROW_H - listH_;
  scroll_ = std::clamp(scroll_, 0, std::max(0, rowCount * ROW_H - listH_));
}

// ---- layout ----------------------------------------------------------------------------

Panel::Layout Panel::layout(const std::vector<PanelCommand>& commands, const std::vector<std::string>& header) const {
  const GameCanvas& c = main_.gameCanvas();
  const Fonts& f = main_.fonts();
  Layout l;
  l.rowH = ROW_H;
  // About 55% of the canvas, held between 200 and 320 pixels but not wider than the canvas itself:
  // 480 gives 264, 300 gives 200, and 160 gives the full 160.
  l.panel = {0, 0, std::clamp(c.w * 11 / 20, std::min(200, c.w), std::min(320, c.w)), c.h};
  const int inner = l.panel.w - 2 * MARGIN;
  l.title = {0, 0, l.panel.w, TITLE_H};
  l.close = {l.panel.w - TITLE_H, 0, TITLE_H, TITLE_H};
  // The tabs flow in rows across the panel.
  int x = MARGIN, y = TITLE_H + GAP;
  for (const auto& t : tabs_) {
    const int w = f.tahoma_7b_dark.getWidth(t->title()) + 10;
    // The second condition keeps a tab wider than the panel from leaving an empty row before it.
    if (x + w > MARGIN + inner && x > MARGIN) {
      x = MARGIN;
      y += TAB_H + GAP;
    }
    l.tabs.push_back({x, y, w, TAB_H});
    x += w + GAP;
  }
  l.headerY = y + TAB_H + GAP;
  const int lineH = f.tahoma_7.getHeight();
  const int picture = currentTab().pictureHeight();
  // Without header lines or a picture their gaps go too, and the list moves up.
  l.pictureY = l.headerY + static_cast<int>(header.size()) * lineH + (header.empty() ? 0 : GAP);
  const int listTop = l.pictureY + (picture > 0 ? picture + GAP : 0);
  // The commands (or the input line) along the bottom, the detail box above them.
  int bottom = l.panel.h - MARGIN;
  if (input_) {
    // Room for the title line and the field under it; paintCommands() places both from the bottom
    // of the detail box.
    bottom -= BUTTON_H + lineH + GAP;
  } else {
    std::vector<int> widths;
    for (const auto& cmd : commands) widths.push_back(std::max(MIN_BUTTON_W, f.tahoma_7b_dark.getWidth(cmd.caption) + 12));
    // The rows are counted first, so that the block can end at the bottom edge; the loop below
    // then places the buttons with the same wrapping test, and the two must stay alike. Starting
    // at inner + 1 makes the first button open a row, so no commands take no space. With 256
    // inside, widths 100, 100 and 80 need two rows, 40 pixels.
    int rowsNeeded = 0, used = inner + 1;
    for (int w : widths) {
      if (used + w > inner) {
        ++rowsNeeded;
        used = 0;
      }
      used += w + GAP;
    }
    const int top = bottom - rowsNeeded * (BUTTON_H + GAP);
    // The row starts at -1 because the first button always wraps, which brings it to 0.
    int bx = MARGIN, by = top, row = -1;
    used = inner + 1;
    for (int w : widths) {
      if (used + w > inner) {
        ++row;
        bx = MARGIN;
        by = top + row * (BUTTON_H + GAP);
        used = 0;
      }
      l.commands.push_back({bx, by, w, BUTTON_H});
      bx += w + GAP;
      used += w + GAP;
    }
    bottom = top;
  }
  // A low canvas gets a shorter detail box, leaving more height to the list.
  const int detailLines = c.h >= 260 ? MAX_DETAIL_LINES : 3;
  const int detailH = detailLines * lineH + 2 * MARGIN;
  l.detail = {MARGIN, bottom - GAP - detailH, inner, detailH};
  // The list takes what is left between the top blocks and the detail box, but at least one row.
  l.list = {MARGIN, listTop, inner, std::max(ROW_H, l.detail.y - GAP - listTop)};
  // Stored from a const method, hence mutable, for the scrolling methods that are handed no
  // Layout.
  listH_ = l.list.h;
  return l;
}

// ---- drawing ---------------------------------------------------------------------------

void Panel::paint(mGraphics& g) {
  if (!shown_ || tabs_.empty()) return;
  const Fonts& f = main_.fonts();
  const auto rows = currentTab().rows();
  // Fetched before the drawing because it clamps selected_, which paintDetail() passes to the tab
  // as a valid row.
  const auto commands = currentCommands();
  const auto header = currentTab().header();
  const Layout l = layout(commands, header);
  Paint::paintPopUp(g, l.panel.x, l.panel.y, l.panel.w, l.panel.h);
  g.setColor(TITLE_BAND);
  g.fillRect(l.title.x, l.title.y, l.title.w, l.title.h);
  f.tahoma_8b.drawString(g, currentTab().title(), l.title.w / 2, (TITLE_H - f.tahoma_8b.getHeight()) / 2, mFont::CENTER);
  f.tahoma_8b.drawString(g, "X", l.close.x + l.close.w / 2, (TITLE_H - f.tahoma_8b.getHeight()) / 2, mFont::CENTER);
  paintTabs(g, l);
  int y = l.headerY;
  for (const auto& line : header) {
    f.tahoma_7b_dark.drawString(g, line, MARGIN + 2, y, mFont::LEFT);
    y += f.tahoma_7.getHeight();
  }
  if (currentTab().pictureHeight() > 0) {
    // Gives the tab an origin of its own; the second translate must undo exactly this one, or all
    // that follows is drawn shifted.
    g.translate(0, l.pictureY);
    currentTab().paintPicture(g, l.panel.w);
    g.translate(0, -l.pictureY);
  }
  paintList(g, l, rows);
  paintDetail(g, l, rows);
  paintCommands(g, l, commands);
}

void Panel::paintTabs(mGraphics& g, const Layout& l) const {
  const Fonts& f = main_.fonts();
  for (size_t i = 0; i < l.tabs.size(); ++i) {
    const Box& b = l.tabs[i];
    Paint::paintPopUp(g, b.x, b.y, b.w, b.h, i == current_);
    f.tahoma_7b_dark.drawString(g, tabs_[i]->title(), b.x + b.w / 2, b.y + (b.h - f.tahoma_7b_dark.getHeight()) / 2,
                                mFont::CENTER);
  }
}

void Panel::paintList(mGraphics& g, const Layout& l, const std::vector<PanelRow>& rows) {
  const Fonts& f = main_.fonts();
  const Box& list = l.list;
  // Rows half scrolled out are cut at the list's edges. The clip has to be reset before the scroll
  // bar and the other parts are drawn.
  g.setClip(list.x, list.y, list.w, list.h);
  if (rows.empty()) {
    f.tahoma_7.drawString(g, currentTab().emptyText(), list.x + list.w / 2, list.y + 6, mFont::CENTER);
  }
  // Only rows in view are drawn. With a scroll of 30 and a height of 100 these are rows 1 to 6:
  // row 1 begins 10 pixels above the edge and row 6 at 90.
  const int first = scroll_ / l.rowH;
  const int last = std::min(static_cast<int>(rows.size()), (scroll_ + list.h) / l.rowH + 1);
  for (int i = first; i < last; ++i) {
    const PanelRow& row = rows[static_cast<size_t>(i)];
    const int top = list.y + i * l.rowH - scroll_;
    if (i == selected_ || i % 2 == 1) {
      g.setColor(i == selected_ ? ROW_SELECTED : ROW_STRIPE);
      g.fillRect(list.x, top, list.w, l.rowH);
    }
    int textX = list.x + 3;
    if (row.icon >= 0) {
      if (const Image* img = icon(row.icon)) g.drawImageScaled(*img, textX, top + (l.rowH - ICON) / 2, ICON, ICON);
      // The text moves over even when the image is missing, so it lines up with the rows that have
      // one.
      textX += ICON + 4;
    }
    const mFont& font = row.dim ? f.tahoma_7 : f.tahoma_7b_dark;
    const int noteW = row.note.empty() ? 0 : f.tahoma_7.getWidth(row.note) + 6;
    // Only the first piece of the split text is drawn, which keeps it clear of the note: 256 wide
    // with a 50 pixel note leaves 256 - 3 - 56 - 4 = 193.
    const auto lines = splitFontArray(font, row.text, list.w - (textX - list.x) - noteW - 4);
    font.drawString(g, lines.empty() ? "" : lines.front(), textX, top + (l.rowH - font.getHeight()) / 2, mFont::LEFT);
    if (!row.note.empty())
      f.tahoma_7.drawString(g, row.note, list.x + list.w - 8, top + (l.rowH - f.tahoma_7.getHeight()) / 2, mFont::RIGHT);
  }
  g.resetClip();
  const int total = static_cast<int>(rows.size()) * l.rowH;
  if (total > list.h) {
    // The scroll bar: where the view is in the list.
    g.setColor(TITLE_BAND, 0.3f);
    g.fillRect(list.x + list.w - 3, list.y, 3, list.h);
    g.setColor(TITLE_BAND);
    // The thumb is to the bar as the view is to the list, but at least 10 pixels: height 100 of
    // 400 gives 25. At the full scroll of 300 it starts at 75 and so ends at the bottom.
    const int thumb = std::max(10, list.h * list.h / total);
    g.fillRect(list.x + list.w - 3, list.y + (list.h - thumb) * scroll_ / std::max(1, total - list.h), 3, thumb);
  }
}

void Panel::paintDetail(mGraphics& g, const Layout& l, const std::vector<PanelRow>& rows) const {
  const Fonts& f = main_.fonts();
  const Box& d = l.detail;
  g.setColor(DETAIL_FILL);
  g.fillRect(d.x, d.y, d.w, d.h);
  g.setColor(TITLE_BAND);
  g.drawRect(d.x, d.y, d.w, d.h);
  // With no rows, selected_ names no entry, so the tab is not asked for details.
  if (rows.empty()) return;
  std::vector<std::string> lines;
  for (const auto& text : currentTab().details(selected_))
    for (auto& piece : splitFontArray(f.tahoma_7, text, d.w - 2 * MARGIN)) lines.push_back(std::move(piece));
  const int lineH = f.tahoma_7.getHeight();
  // Counts whole lines only; wrapped text beyond that room is not drawn.
  const auto room = static_cast<size_t>(std::max(1, (d.h - 2 * MARGIN) / lineH));
  g.setClip(d.x + 1, d.y + 1, d.w - 2, d.h - 2);
  for (size_t i = 0; i < lines.size() && i < room; ++i)
    f.tahoma_7.drawString(g, lines[i], d.x + MARGIN, d.y + MARGIN + static_cast<int>(i) * lineH, mFont::LEFT);
  g.resetClip();
}

void Panel::paintCommands(mGraphics& g, const Layout& l, const std::vector<PanelCommand>& commands) {
  const Fonts& f = main_.fonts();
  if (input_) {
    const int lineH = f.tahoma_7.getHeight();
    // Starts where layout() reserved the space, so a change of the sizes there has to be matched
    // here.
    const int top = l.detail.y + l.detail.h + GAP;
    f.tahoma_7b_dark.drawString(g, input_->title, MARGIN, top, mFont::LEFT);
    // The field is laid out here each frame: the panel moves with the canvas size.
    field_.x = MARGIN;
    field_.y = top + lineH;
    field_.width = l.panel.w - 2 * MARGIN;
    field_.height = BUTTON_H;
    field_.paint(g);
    return;
  }
  // Both lists are bounded, since the boxes and the commands come in as separate arguments.
  for (size_t i = 0; i < l.commands.size() && i < commands.size(); ++i) {
    const Box& b = l.commands[i];
    Paint::paintPopUp(g, b.x, b.y, b.w, b.h, static_cast<int>(i) == commandFocus_);
    f.tahoma_7b_dark.drawString(g, commands[i].caption, b.x + b.w / 2, b.y + (b.h - f.tahoma_7b_dark.getHeight()) / 2,
                                mFont::CENTER);
  }
}

// Loads an icon on first use and caches the result, a failed load included, so a missing file is
// not tried again every frame. The pointer leads into the map, whose entries stay in place as
// others are added.
const Image* Panel::icon(int32_t id) {
  auto it = icons_.find(id);
  if (it == icons_.end()) it = icons_.emplace(id, main_.gameCanvas().loadImage("/icon/" + std::to_string(id) + ".png")).first;
  return it->second && !it->second->empty() ? &*it->second : nullptr;
}

// ---- the open button -------------------------------------------------------------------

Panel::Box Panel::openButton() const {
  const GameCanvas& c = main_.gameCanvas();
  // Worked out from the canvas width on each call, so painting and tapping use the same box after
  // a resize.
  return {c.w - OPEN_BUTTON - 6, 24, OPEN_BUTTON, OPEN_BUTTON};
}

void Panel::paintOpenButton(mGraphics& g) {
  if (shown_ || tabs_.empty()) return;
  const GameCanvas& c = main_.gameCanvas();
  const Box b = openButton();
  const bool held = c.isPointerDown && b.contains(c.px, c.py);
  const std::optional<Image>& art = held ? c.imgNutF : c.imgNut;
  // Without the button picture a plain pop-up frame is drawn, with the pressed state passed on to
  // it.
  if (art) {
    g.drawImageScaled(*art, b.x, b.y, b.w, b.h);
  } else {
    Paint::paintPopUp(g, b.x, b.y, b.w, b.h, held);
  }
  const mFont& font = main_.fonts().tahoma_7b_dark;
  const int lineH = font.getHeight();
  font.drawString(g, "Hành", b.x + b.w / 2, b.y + b.h / 2 - lineH, mFont::CENTER);
  font.drawString(g, "trang", b.x + b.w / 2, b.y + b.h / 2, mFont::CENTER);
}

bool Panel::tapOpenButton() {
  GameCanvas& c = main_.gameCanvas();
  if (shown_ || tabs_.empty() || !c.isPointerClick || !c.isPointerJustRelease || !openButton().contains(c.px, c.py)) return false;
  // Clearing the flags uses up the tap, so it does not act on the screen below as well.
  c.isPointerClick = false;
  c.isPointerJustRelease = false;
  show("bag");
  click();
  return true;
}

void Panel::click() { main_.sound().play(SoundMn::Effect::Click); }

// ---- state dump ------------------------------------------------------------------------

nlohmann::json Panel::state() const {
  // Being const, this does not clamp the selection as currentCommands() does; a selection outside
  // the list gives a null entry and the commands for row -1.
  nlohmann::json tabs = nlohmann::json::array();
  for (const auto& t : tabs_) tabs.push_back(std::string(t->id()));
  nlohmann::json out = {{"open", shown_}, {"tabs", tabs}, {"tab", tabs_.empty() ? "" : std::string(currentTab().id())},
                        {"selected", selected_}, {"entry", nullptr}, {"commands", nlohmann::json::array()},
                        {"rows", 0}, {"input", input_ ? nlohmann::json(input_->title) : nlohmann::json()}};
  // Returns before currentTab() is used below, as that would index an empty list.
  if (tabs_.empty()) return out;
  const auto rows = currentTab().rows();
  out["rows"] = rows.size();
  const bool entry = selected_ >= 0 && static_cast<size_t>(selected_) < rows.size();
  if (entry) out["entry"] = rows[static_cast<size_t>(selected_)].text;
  for (const auto& cmd : currentTab().commands(entry ? selected_ : -1)) out["commands"].push_back(cmd.caption);
  return out;
}

void Panel::dumpState(nlohmann::json& out) const { out["panel"] = state(); }

}  // namespace kvo

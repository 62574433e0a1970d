/*
 * Draws the voice icons, status word and settings panel, and turns touches, permission answers and
 * voice outcomes into changes of the microphone, speaker and room. Each touch step enters at
 * handleTouch(), which gives it to the open panel or tests it against the two icons. The panel is
 * a list of rows: buildRows() fills it, relayout() derives the offsets that hit testing and
 * painting both index, and a tap runs the row's stored action, which often rebuilds the list. Any
 * change to menuRows must therefore be followed by relayout(). Permission and device answers
 * arrive later through callbacks, so these look at the room and panel state again before acting.
 */
#include "voice/VoiceUI.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "voice/IMicPermission.h"
#include "voice/IVoiceGame.h"
#include "voice/IVoiceScreen.h"
#include "voice/VoiceAudio.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceConst.h"

namespace kvo {

namespace {

constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF;
constexpr uint32_t ICON_ON = 0x00FF00, ICON_OFF = 0x808080, MUTE_MARK = 0xD05050, CROSS = 0xC8C8D8;
constexpr uint32_t TEST_PRESSED_REC = 0x7A2424, TEST_PRESSED_IDLE = 0x2A4270, REC_DOT = 0xE03030;
constexpr int CENTER = Anchor::HCENTER | Anchor::VCENTER;

const char* trueFalse(bool value) { return value ? "True" : "False"; }

// The first `count` characters of UTF-8 text.
std::string firstChars(const std::string& text, size_t count) {
  // Continuation bytes of UTF-8 have the form 10xxxxxx and are not counted, so the cut falls on
  // the first byte of the character after the last one kept. With "Đang" and count 1, the two
  // bytes of Đ count once and the cut comes at index 2, before "a". Shorter text comes back whole.
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 && chars++ == count) return text.substr(0, i);
  }
  return text;
}

int rowHeight(VoiceUI::RowKind kind) {
  switch (kind) {
    case VoiceUI::RowKind::Item: return VoiceUI::H_ITEM;
    case VoiceUI::RowKind::Header: return VoiceUI::H_HEADER;
    case VoiceUI::RowKind::Volume: return VoiceUI::H_VOLUME;
    case VoiceUI::RowKind::Test: return VoiceUI::H_TEST;
    case VoiceUI::RowKind::Close: return VoiceUI::H_CLOSE;
  }
  // Reached only by a value outside the enumerators; a new kind needs its own case above, or its
  // row gets the header's height.
  return VoiceUI::H_HEADER;
}

// Text with a one-pixel border of another font's colour.
void drawBordered(mGraphics& g, const mFont& font, const mFont& border, const std::string& text, int x, int y) {
  // The four shifted copies go first so that the text itself lies on top of them.
  for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
    border.drawString(g, text, x + dx, y + dy, mFont::CENTER);
  }
  font.drawString(g, text, x, y, mFont::CENTER);
}

}  // namespace

// The six references are kept, so those objects must outlive this one. The fonts all draw on the
// screen's font library.
VoiceUI::VoiceUI(VoiceBootstrap& boot, VoiceAudio& audio, VoiceDevices& devices, IVoiceGame& game,
                 IVoiceScreen& screen, IMicPermission& permission)
    : boot_(boot),
      audio_(audio),
      devices_(devices),
      game_(game),
      screen_(screen),
      permission_(permission),
      tahoma_7b_dark(screen.fontLibrary(), 7, 0x3A2408, true),
      tahoma_7b_green(screen.fontLibrary(), 7, 0x30E030, true),
      tahoma_7b_yellow(screen.fontLibrary(), 7, 0xFFE000, true),
      tahoma_7b_red(screen.fontLibrary(), 7, 0xFF4040, true),
      tahoma_7b_white(screen.fontLibrary(), 7, 0xFFFFFF, true),
      tahoma_7_white(screen.fontLibrary(), 7, 0xFFFFFF),
      tahoma_7_grey(screen.fontLibrary(), 7, 0xA8A8B0) {}

int64_t VoiceUI::now() const { return mSystem::currentTimeMillis(); }
bool VoiceUI::inRoom() const { return boot_.room().inRoom(); }
void VoiceUI::sendMicState(int8_t state) { boot_.net().sendMicState(state); }

// Registration goes out ahead of the join request. The callers have already checked that the
// player is in no room, that no join is running and that auth is ready; nothing is checked again
// here.
void VoiceUI::joinWithRegistration() {
  boot_.net().sendRegister();
  boot_.net().sendJoin();
}

// --- HUD ----------------------------------------------------------------------------------

int VoiceUI::hudX() const {
  const int w = screen_.canvasWidth();
  // Narrow screens put the icons at the left edge, others 172 pixels from the right: a width of
  // 360 gives 188.
  return w < 360 ? 5 : w - 172;
}

int VoiceUI::hudY() const { return screen_.canvasWidth() <= 240 ? 5 : 2; }

void VoiceUI::loadIcons() {
  // Both the HUD and the mute mark call this while painting, so the pictures are loaded once, by
  // whichever draws first.
  if (iconsLoaded) return;
  iconsLoaded = true;  // also when a picture is missing: the fallbacks are drawn then
  icons_.micOn = screen_.loadImage("/mainImage/mic.png");
  icons_.micOff = screen_.loadImage("/mainImage/mic_off.png");
  icons_.loaOn = screen_.loadImage("/mainImage/loa.png");
  icons_.loaOff = screen_.loadImage("/mainImage/loa_off.png");
}

void VoiceUI::paint(mGraphics& g) {
  paintHud(g);
  // Painted after the HUD so that the panel and its dimming cover the icons.
  if (menuOpen) paintMenu(g);
}

void VoiceUI::paintHud(mGraphics& g) {
  loadIcons();
  // Each icon is centred in a box of ICON_SIZE (34): the microphone at y + 17, the speaker at y +
  // 51. handleTouch() tests the same two boxes, so a moved icon needs its box moved too. The
  // fallback squares, 16 wide from offset 9, share those centres.
  const int x = hudX(), y = hudY();
  const auto& mic = micActive ? icons_.micOn : icons_.micOff;
  if (mic && !mic->empty()) {
    g.drawImage(*mic, x + 17, y + 17, CENTER);
  } else {
    g.setColor(micActive ? ICON_ON : ICON_OFF);
    g.fillRect(x + 9, y + 9, 16, 16);
  }
  const auto& loa = speakerOn ? icons_.loaOn : icons_.loaOff;
  if (loa && !loa->empty()) {
    g.drawImage(*loa, x + 17, y + 51, CENTER);
  } else {
    g.setColor(speakerOn ? WHITE : ICON_OFF);
    g.fillRect(x + 9, y + 43, 16, 16);
  }
  // No timer puts the light out: it stops being drawn once the clock reaches speakingUntil.
  if (now() < speakingUntil) {
    g.setColor(ICON_ON);
    g.fillRect(x + 26, y + 2, 6, 6);
  }
  paintStatus(g, x + 17, y + 70);
}

void VoiceUI::paintStatus(mGraphics& g, int x, int y) {
  // The first state that holds gives the word: in a room, then joining, then the SDK being
  // unavailable. "VOICE OFF" remains when none does.
  const VoiceRoom& room = boot_.room();
  const mFont* font = &tahoma_7_grey;
  std::string word = "VOICE OFF";
  if (room.inRoom()) {
    word = micActive ? "MIC ON" : "MIC OFF";
    font = micActive ? &tahoma_7b_green : &tahoma_7_white;
  } else if (room.isJoining()) {
    word = "ĐANG VÀO";
    font = &tahoma_7b_yellow;
  } else if (boot_.auth().NativeUnavailable()) {
    word = "VOICE SDK OFF";
    font = &tahoma_7b_red;
  }
  // y is the middle of the text, while the font is given its top, hence half the height is taken
  // off.
  drawBordered(g, *font, tahoma_7b_dark, word, x, y - font->getHeight() / 2);
}

void VoiceUI::paintMuteIcon(mGraphics& g, int x, int y) {
  loadIcons();
  if (icons_.micOff && !icons_.micOff->empty()) {
    g.drawImage(*icons_.micOff, x, y, CENTER);
    return;
  }
  g.setColor(MUTE_MARK);
  g.fillRect(x - 5, y - 5, 10, 10);
}

bool VoiceUI::handleTouch() {
  if (menuOpen) {
    // This may close the panel, yet the step still counts as taken, so the tap that closes it does
    // not also reach the game.
    tapMenu();
    // The end of a tap on the panel is the panel's: nothing under it takes it as well.
    if (screen_.pointer().justReleased) screen_.clearAllPointerEvents();
    return true;
  }
  // Tested after the panel: on an offline map the icons take no touch, but a panel that is already
  // open still does.
  if (screen_.isOfflineMap()) return false;
  const PointerState p = screen_.pointer();
  if (!p.click || !p.justReleased) return false;
  const int x = hudX(), y = hudY();
  // The right and lower edges are excluded, so the boxes never share a pixel. With hudY() at 2 the
  // microphone has rows 2 to 35 and the speaker 36 to 69.
  auto inBox = [&p](int bx, int by) { return p.x >= bx && p.x < bx + ICON_SIZE && p.y >= by && p.y < by + ICON_SIZE; };
  if (inBox(x, y)) {
    screen_.clearAllPointerEvents();
    toggleMic();
    return true;
  }
  if (inBox(x, y + ICON_SIZE)) {
    screen_.clearAllPointerEvents();
    toggleSpeaker();
    return true;
  }
  return false;
}

// --- toggles and notices -------------------------------------------------------------------

bool VoiceUI::isMicAuthorized() const { return permission_.isGranted(); }

void VoiceUI::toggleMic() {
  // Without permission nothing is toggled: the request starts here and onPermissionAnswer() later
  // turns the microphone on or off. Taps made while a request is open are ignored.
  if (!isMicAuthorized()) {
    if (isRequestingAndroidPermission) return;
    isRequestingAndroidPermission = true;
    // Must be cleared before the fallback and the request start, since either may deliver the
    // answer and the one that finds this flag set is dropped.
    androidPermissionHandled = false;
    if (inRoom()) sendMicState(VoiceConst::MIC_FAILED);
    game_.addInfo("Hãy chọn Cho Phép microphone trên thông báo");
    startPermissionFallback();
    permission_.request([this](bool granted) { onPermissionAnswer(granted); });
    return;
  }
  if (inRoom()) {
    micActive = !micActive;
    // The audio side takes the opposite sense: muted is true when micActive is false. The server
    // is told the same state right after.
    audio_.setMicMuted(!micActive);
    sendMicState(micActive ? VoiceConst::MIC_ACTIVE : VoiceConst::MIC_MUTED);
    game_.log(std::string("[VOICE] toggleMic: micActive=") + trueFalse(micActive));
    return;
  }
  micActive = true;  // a join already running applies it
  // Until auth is ready no join can start, so the wish is taken back and the icon stays off. While
  // a join is running, no second request is sent.
  if (!boot_.auth().Ready()) {
    micActive = false;
  } else if (!boot_.room().isJoining()) {
    game_.log("[VOICE] toggleMic: vao phong voi mic bật");
    joinWithRegistration();
  }
}

void VoiceUI::onPermissionAnswer(bool granted) {
  // The platform's callback and the fallback wait can both end up here; the second to come finds
  // the flag set and changes nothing.
  if (androidPermissionHandled) return;
  isRequestingAndroidPermission = false;
  androidPermissionHandled = true;
  if (!granted) {
    game_.logWarning("[VOICE] Android người dùng từ chối quyền RECORD_AUDIO");
    micActive = false;
    game_.addInfo("Chưa có quyền mic (Vào Cài đặt > Bật Micro cho game)");
    if (inRoom()) sendMicState(VoiceConst::MIC_FAILED);
    return;
  }
  game_.log("[VOICE] Android đã cấp quyền RECORD_AUDIO; tự kích hoạt MIC");
  // Set before the refresh, so a join that runs while the device lists load already finds the
  // microphone wanted.
  micActive = true;
  game_.addInfo("Đã kết nối Microphone");
  devices_.refresh([this] {
    audio_.setInputDevice(std::nullopt);
    audio_.applyMicVolume();
    // The room is looked at inside the callback because it can be entered or left while the
    // refresh runs. If a join is under way or auth is not ready, micActive just stays true and
    // nothing is sent.
    if (inRoom()) {
      game_.log("[VOICE] Android sau khi cấp quyền: bat mic trong phong");
      audio_.setMicMuted(false);
      sendMicState(VoiceConst::MIC_ACTIVE);
    } else if (!boot_.room().isJoining() && boot_.auth().Ready()) {
      game_.log("[VOICE] Android sau khi cấp quyền: vao phong voi mic bat");
      joinWithRegistration();
    }
  });
}

// With every request: the answer may never come from the platform, so after the platform's
// dialog lost the focus (2 s at most) the permission is looked at every 0.15 s for 2.5 s,
// and then taken as it stands.
void VoiceUI::startPermissionFallback() {
  struct Wait {
    float focusWait = 0, poll = 0, sinceLook = 0;
  };
  // The counters must last from one step to the next, so the step function shares ownership of
  // them. It returns false while still waiting and true once the answer is settled.
  auto wait = std::make_shared<Wait>();
  boot_.Run([this, wait](float dt) {
    if (androidPermissionHandled) return true;
    // Time without focus is added up and does not count as polling time. A dialog that keeps the
    // focus holds this back for about 2 s, and with the polling after it the whole wait is about
    // 4.5 s; if the focus is never lost, polling starts at once.
    if (!permission_.hasFocus() && wait->focusWait < FOCUS_WAIT_S) {
      wait->focusWait += dt;
      return false;
    }
    wait->poll += dt;
    wait->sinceLook += dt;
    // Looks happen on whole steps: with steps of 0.1 s the sum reaches 0.2 on the second one, so
    // the permission is read every other step.
    if (wait->sinceLook >= PERMISSION_POLL_EVERY_S) {
      wait->sinceLook = 0;
      if (permission_.isGranted()) {
        onPermissionAnswer(true);
        return true;
      }
    }
    if (wait->poll < PERMISSION_POLL_S) return false;
    // A permission still missing at this point is handled as a refusal.
    onPermissionAnswer(permission_.isGranted());
    return true;
  });
}

void VoiceUI::toggleSpeaker() {
  speakerOn = !speakerOn;
  audio_.setSpeakerVolume(speakerOn ? VoiceConst::MASTER_ON_VOLUME : VoiceConst::MASTER_OFF_VOLUME);
  game_.log(std::string("[VOICE] toggleSpeaker: speakerOn=") + trueFalse(speakerOn));
  VoiceRoom& room = boot_.room();
  if (speakerOn) {
    // Auto-join may have been suspended by onDeny(), so switching the speaker on lifts that first,
    // whether or not a join is requested here.
    boot_.resumeAutoJoin();
    if (!room.inRoom() && !room.isJoining() && boot_.auth().Ready()) joinWithRegistration();
  } else if (!micActive && room.inRoom()) {
    room.leave();
    boot_.net().sendLeave();
  }
}

void VoiceUI::onDeny(int8_t reason) {
  const char* text = reason == 1   ? "Phòng thoại đang quá tải"
                     : reason == 2 ? "Máy chủ chưa bật thoại"
                     : reason == 4 ? "Đang trong phòng thoại rồi"
                                   : "Không lấy được phòng thoại";
  game_.logWarning(std::string("[VOICE] onDeny: ") + text + " (" + std::to_string(reason) + ")");
  // Reasons 2 and 3 drop the wish to speak; the others leave micActive as it was. Reason 2 also
  // stops automatic joining, which switching the speaker on resumes.
  if (reason == 2 || reason == 3) micActive = false;
  if (reason == 2) boot_.suspendAutoJoin();
  game_.addInfo(text);
}

void VoiceUI::onJoinFailed(const std::string& text) {
  game_.logWarning("[VOICE] onJoinFailed: " + text);
  // The wish to speak does not survive a failed join: the player has to tap the microphone again.
  micActive = false;
  game_.addInfo(text);
}

void VoiceUI::onSpeaking(bool speaking) {
  // Silence does not put the light out; it runs for 400 ms after the last report of speech.
  // Reports at 1000 and 1300 keep it lit until 1700, which bridges short pauses.
  if (speaking) speakingUntil = now() + SPEAKING_HOLD_MS;
}

// --- settings panel ------------------------------------------------------------------------

void VoiceUI::openSettings() {
  menuOpen = true;
  // The order matters: relayout() needs panelY to work out the visible height, and panelX below
  // needs the panelW that relayout() sets.
  panelY = hudY();
  menuRows = {{"Đang tải thiết bị...", RowKind::Header, false, nullptr}};
  relayout();
  scrollY = 0;
  // The panel opens just right of the icons unless it would pass the right edge. On a canvas 800
  // wide, hudX() is 628 and panelW 252, so 664 is cut to 546.
  panelX = std::max(2, std::min(hudX() + 36, screen_.canvasWidth() - 2 - panelW));
  devices_.refresh([this] {
    // The panel may have been closed while the devices were loading; the placeholder row is
    // replaced only if it is still open.
    if (menuOpen) buildRows();
  });
}

void VoiceUI::closeMenu() {
  menuOpen = false;
  // Press, flash and drag state refer to the rows and gesture of this opening, so none of it may
  // carry over to the next one. The rows themselves stay.
  pressedRow = flashRow = -1;
  dragging = false;
  sliderActive = false;
}

void VoiceUI::buildRows() {
  EosAuth& auth = boot_.auth();
  // EnsureIface() is asked only once auth is ready, and a null interface also counts as not ready.
  const bool ready = auth.Ready() && audio_.EnsureIface() != nullptr;
  menuRows.clear();
  if (auth.NativeUnavailable()) {
    const std::string& reason = auth.NativeFailure();
    menuRows.push_back({"SDK OFF: " + (reason.empty() ? "EOS native voice đã bị tắt" : firstChars(reason, SDK_REASON_CHARS)),
                        RowKind::Header, false, nullptr});
  } else if (!ready) {
    menuRows.push_back({"Voice chưa sẵn sàng - kiểm tra log EOS", RowKind::Header, false, nullptr});
  }
  menuRows.push_back({"MIC", RowKind::Header, false, nullptr});
  addDeviceRows(devices_.inputs, ready, false);
  menuRows.push_back({"ÂM LƯỢNG MIC", RowKind::Volume, false, nullptr});
  menuRows.push_back({"LOA", RowKind::Header, false, nullptr});
  addDeviceRows(devices_.outputs, ready, true);
  const bool testing = devices_.isTesting();
  // The label is fixed when the row is built, so the action rebuilds the rows after toggling to
  // show the new state.
  menuRows.push_back({testing ? "ĐANG THU ÂM...  (bấm để dừng)" : "TEST MIC - nghe lại giọng mình", RowKind::Test,
                      false, [this] {
                        devices_.toggleTest();
                        buildRows();
                      }});
  menuRows.push_back({"ĐÓNG", RowKind::Close, false, [this] { closeMenu(); }});
  // Row offsets and heights are indexed in step with menuRows, so they must be renewed before the
  // next touch or paint.
  relayout();
}

void VoiceUI::addDeviceRows(const std::optional<std::vector<VoiceDevices::DeviceInfo>>& list, bool ready,
                            bool output) {
  auto header = [this](const char* text) { menuRows.push_back({text, RowKind::Header, false, nullptr}); };
  // Three cases give one plain line instead of devices: voice not ready, a list not loaded yet (no
  // value), and a loaded list with nothing in it.
  if (!ready) return header("(chưa lấy được danh sách)");
  if (!list) return header("Đang tải...");
  if (list->empty()) return header(output ? "(không thấy loa nào)" : "(không thấy mic nào)");
  const std::string& selected = output ? devices_.selectedOutputId : devices_.selectedInputId;
  for (const auto& d : *list) {
    menuRows.push_back({(d.IsDefault ? "(mặc định) " : "") + d.Name, RowKind::Item, d.Id == selected,
                        [this, d, output] {
                          output ? devices_.selectOutput(d) : devices_.selectInput(d);
                          buildRows();
                        }});
  }
}

void VoiceUI::relayout() {
  rowOff.clear();
  rowHs.clear();
  // Offsets count from the top of the scrolled content, which starts with 2 pixels of space. A
  // header and an item get offsets 2 and 21, and contentH is 42 + 6 = 48.
  int top = 2;
  for (const auto& row : menuRows) {
    rowOff.push_back(top);
    rowHs.push_back(rowHeight(row.Kind));
    top += rowHs.back();
  }
  contentH = top + BOTTOM_PAD;
  const int w = screen_.canvasWidth(), h = screen_.canvasHeight();
  panelW = std::max(120, std::min(252, w - 4));
  // The view is as tall as the content unless the canvas below panelY is shorter; the floors of 40
  // here and 120 for the width win on very small canvases.
  viewH = std::max(40, std::min(contentH, h - panelY - 24));
  panelH = viewH + TITLE_H;
  // Fewer rows or a taller view can leave the old scroll position past the end.
  clampScroll();
}

// The inner max keeps the upper bound from going below 0 when everything fits, as std::clamp needs
// its bounds in order.
void VoiceUI::clampScroll() { scrollY = std::clamp(scrollY, 0, std::max(0, contentH - viewH)); }

bool VoiceUI::inPanel(int x, int y) const {
  return x >= panelX && x <= panelX + panelW && y >= panelY && y <= panelY + panelH;
}

bool VoiceUI::onCloseBox(int x, int y) const {
  // The box reaches past the drawn cross on all sides to make it easier to hit. paintMenu() places
  // the cross from the same right edge, so the two must move together.
  const int right = panelX + panelW;
  return x >= right - 20 && x <= right - 4 && y >= panelY + 2 && y <= panelY + 20;
}

int VoiceUI::rowAt(int x, int y) const {
  if (x < panelX + 2 || x > panelX + panelW - 2) return -1;
  // Turns a screen position into a content position: with panelY 2 and scrollY 30, y = 40 gives
  // 48. The lower bound of a row is included and the upper is not, so a shared edge belongs to one
  // row; the padding gives -1.
  const int contentY = y + scrollY - panelY - TITLE_H;
  for (size_t i = 0; i < menuRows.size(); ++i) {
    if (contentY >= rowOff[i] && contentY < rowOff[i] + rowHs[i]) return static_cast<int>(i);
  }
  return -1;
}

bool VoiceUI::onVolumeBar(int row, int x, int y) const {
  if (row < 0 || menuRows[static_cast<size_t>(row)].Kind != RowKind::Volume) return false;
  // These are the horizontal ends of the bar that paintRow() draws. Vertically the band from 11 to
  // 32 is taller than the bar, drawn at 17 to 26, while the label above it stays outside.
  if (x < panelX + 10 || x > panelX + panelW - 15) return false;
  const int below = y + scrollY - panelY - TITLE_H - rowOff[static_cast<size_t>(row)];
  return below >= 11 && below <= 32;
}

void VoiceUI::runRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= menuRows.size()) return;
  // The action may rebuild the rows: run a copy.
  const auto action = menuRows[static_cast<size_t>(row)].OnTap;
  // Headers and the volume row carry no action, and calling an empty std::function would throw.
  if (action) action();
}

void VoiceUI::tapMenu() {
  const PointerState p = screen_.pointer();
  if (flashRow >= 0 && now() >= flashUntil) flashRow = -1;
  if (p.justDown) {
    dragging = false;
    sliderActive = false;
    dragLastY = p.y;
    pressedRow = -1;
    // A press on the close box, outside the panel or on a header leaves pressedRow at -1, which
    // the release below tells apart from a press on a row.
    if (!onCloseBox(p.x, p.y) && inPanel(p.x, p.y)) {
      const int row = rowAt(p.x, p.y);
      if (row >= 0 && menuRows[static_cast<size_t>(row)].Kind != RowKind::Header) {
        pressedRow = flashRow = row;
        flashUntil = now() + FLASH_MS;
        if (onVolumeBar(row, p.x, p.y)) {
          sliderActive = true;
          // The bar's place is kept from the press on, so the finger may slide off the bar or out
          // of the panel and still move the volume.
          sliderBarX = panelX + 10;
          sliderBarW = panelW - 25;
        }
      }
    }
  }
  if (p.down && sliderActive) {
    // The distance along the bar as a percentage, rounded toward zero: on a bar 227 wide, 113
    // pixels give 11300 / 227 = 49.
    audio_.setMicVolume(static_cast<float>((p.x - sliderBarX) * 100 / std::max(1, sliderBarW)));
  } else if (p.down && inPanel(p.x, p.y) && !onCloseBox(p.x, p.y) && contentH > viewH) {
    // Up to 8 pixels of movement still count as a tap. dragLastY keeps the press position until
    // then, so the first scroll covers the whole distance moved.
    if (!dragging && std::abs(p.y - dragLastY) > DRAG_START_PX) {
      dragging = true;
      // A drag gives up the press, so the row loses its highlight and its action will not run on
      // release.
      pressedRow = flashRow = -1;
    }
    if (dragging) {
      scrollY += dragLastY - p.y;
      dragLastY = p.y;
      clampScroll();
    }
  }
  if (!p.justReleased) return;
  // Returning here keeps a slider released outside the panel from closing it.
  if (sliderActive) {
    sliderActive = false;
    audio_.flushMicVolume();
    return;
  }
  const bool dragged = dragging;
  dragging = false;
  // Tested before the drag, so a release on the close box closes the panel even after scrolling;
  // any other release after a drag ends there.
  if (onCloseBox(p.x, p.y)) return closeMenu();
  if (dragged) return;
  if (!inPanel(p.x, p.y)) return closeMenu();
  const int row = rowAt(p.x, p.y);
  const int pressed = pressedRow;
  // Cleared before the action runs, since the action may rebuild the rows and make the index
  // stale. A press on one row released on another does nothing.
  pressedRow = -1;
  if (pressed < 0 || row == pressed) runRow(row);
}

// --- panel drawing -------------------------------------------------------------------------

void VoiceUI::paintMenu(mGraphics& g) {
  const int x = panelX, y = panelY, w = panelW, h = panelH;
  g.setColor(BLACK, 0.18f);
  g.fillRect(0, 0, screen_.canvasWidth(), screen_.canvasHeight());
  g.setColor(BLACK, 0.5f);
  g.fillRect(x + 2, y + 2, w, h);
  g.setColor(COL_BODY, 0.96f);
  g.fillRect(x, y, w, h);
  g.setColor(COL_GOLD_DEEP);
  g.drawRect(x, y, w - 1, h - 1);
  g.setColor(COL_GOLD_DARK);
  g.drawRect(x + 1, y + 1, w - 3, h - 3);

  g.setColor(COL_TITLE_BG);
  g.fillRect(x + 2, y + 2, w - 4, 18);
  g.setColor(COL_GOLD);
  g.fillRect(x + 2, y + TITLE_H, w - 4, 1);
  g.setColor(COL_GOLD_BRIGHT);
  g.fillRect(x + 4, y + 3, 3, 16);
  tahoma_7b_yellow.drawString(g, "THIẾT LẬP THOẠI", x + 10, y + 5, mFont::LEFT);
  g.setColor(CROSS);
  g.drawLine(x + w - 16, y + 7, x + w - 10, y + 13);
  g.drawLine(x + w - 16, y + 13, x + w - 10, y + 7);

  const int top = y + TITLE_H + 1;
  // Rows at the upper and lower ends may be only partly in view; the clip keeps them off the title
  // bar and the frame. It has to be reset before the scroll bar is drawn.
  g.setClip(x + 1, top, w - 2, viewH - 2);
  for (size_t i = 0; i < menuRows.size(); ++i) {
    const int ry = top + rowOff[i] - scrollY;
    if (ry + rowHs[i] <= top || ry >= top + viewH) continue;
    paintRow(g, static_cast<int>(i), x, w, ry);
  }
  g.resetClip();

  if (contentH > viewH) {
    const int trackH = viewH - 2;
    g.setColor(BLACK, 0.35f);
    g.fillRect(x + w - 5, top, 3, trackH);
    // The thumb takes the same share of the track as the view takes of the content, but at least
    // 14 pixels. With viewH 200 and contentH 400 it is 100 long, and at the last scroll position,
    // 200, it starts 98 down and ends exactly at the end of the 198-pixel track.
    const int thumbH = std::max(14, viewH * viewH / std::max(1, contentH));
    const int thumbY = top + scrollY * (trackH - thumbH) / std::max(1, contentH - viewH);
    g.setColor(COL_GOLD, 0.85f);
    g.fillRect(x + w - 5, thumbY, 3, thumbH);
  }
}

void VoiceUI::paintButton(mGraphics& g, int left, int width, int ry, uint32_t fill, uint32_t frame) {
  g.setColor(BLACK);
  // A black copy one pixel right and two down serves as the shadow. The labels in paintRow() are
  // centred on the same left + 8 and width - 21 as the face.
  g.fillRect(left + 9, ry + 5, width - 21, 19);
  g.setColor(fill);
  g.fillRect(left + 8, ry + 3, width - 21, 19);
  g.setColor(frame);
  g.drawRect(left + 8, ry + 3, width - 22, 18);
}

void VoiceUI::paintRow(mGraphics& g, int index, int left, int width, int ry) {
  const MenuRow& row = menuRows[static_cast<size_t>(index)];
  const int rh = rowHs[static_cast<size_t>(index)];
  const bool pressed = index == pressedRow;
  switch (row.Kind) {
    case RowKind::Item:
      if (index % 2 == 1) {
        g.setColor(WHITE, 0.045f);
        g.fillRect(left + 2, ry, width - 4, rh);
      }
      if (row.Selected) {
        g.setColor(COL_GOLD, 0.18f);
        g.fillRect(left + 2, ry, width - 4, rh);
        g.setColor(COL_GOLD_BRIGHT);
        // Four columns of height 7, 5, 3 and 1 form a triangle pointing right at the selected
        // device.
        for (int i = 0; i < 4; ++i) g.fillRect(left + 9 + i, ry + 7 + i, 1, 7 - 2 * i);
      }
      (row.Selected ? tahoma_7b_green : tahoma_7_white).drawString(g, row.Label, left + 18, ry + 4, mFont::LEFT);
      break;
    case RowKind::Header:
      tahoma_7b_yellow.drawString(g, row.Label, left + 18, ry + 3, mFont::LEFT);
      g.setColor(COL_GOLD_BRIGHT);
      g.fillRect(left + 10, ry + 4, 3, 8);
      g.setColor(COL_GOLD_DARK);
      g.fillRect(left + 10, ry + 16, width - 20, 1);
      break;
    case RowKind::Volume: {
      tahoma_7_grey.drawString(g, row.Label + " (kéo)", left + 10, ry + 3, mFont::LEFT);
      // Rounded to the nearest whole percent and limited to 0 to 100, so a volume such as 0.4 is
      // shown as off.
      const int percent = static_cast<int>(std::clamp(std::lrint(audio_.micVolume), 0L, 100L));
      if (percent == 0) {
        tahoma_7_grey.drawString(g, "TẮT", left + width - 12, ry + 3, mFont::RIGHT);
      } else {
        tahoma_7b_green.drawString(g, std::to_string(percent) + "%", left + width - 12, ry + 3, mFont::RIGHT);
      }
      // onVolumeBar() and the slider start in tapMenu() use this same left + 10 and width - 25; a
      // change here must be made there as well.
      paintVolumeBar(g, left + 10, ry + 17, width - 25, 9, percent);
      break;
    }
    case RowKind::Test: {
      const bool testing = devices_.isTesting();
      paintButton(g, left, width, ry,
                  testing ? (pressed ? TEST_PRESSED_REC : COL_BTN_REC) : (pressed ? TEST_PRESSED_IDLE : COL_BTN_BLUE),
                  testing ? COL_BTN_REC_BD : COL_BTN_BLUE_BD);
      if (testing) {
        // The dot's opacity swings between 0 and 0.9, once in about 754 ms (2π times 120).
        const double pulse = 0.45 + 0.45 * std::sin(static_cast<double>(now()) / 120.0);
        g.setColor(REC_DOT, static_cast<float>(std::clamp(pulse, 0.0, 1.0)));
        g.fillRect(left + 14, ry + 10, 5, 5);
      }
      (testing ? tahoma_7b_red : tahoma_7_white).drawString(g, row.Label, left + 8 + (width - 21) / 2, ry + 6,
                                                           mFont::CENTER);
      break;
    }
    case RowKind::Close:
      paintButton(g, left, width, ry, pressed ? COL_BTN_GOLD_TOP : COL_BTN_GOLD_BOT, COL_GOLD_DEEP);
      g.setColor(pressed ? COL_BTN_GOLD_BOT : COL_BTN_GOLD_TOP);
      g.fillRect(left + 9, ry + 4, width - 23, 8);
      tahoma_7b_dark.drawString(g, row.Label, left + 8 + (width - 21) / 2, ry + 6, mFont::CENTER);
      break;
  }
  // Drawn over the finished row, and kept apart from the pressed look so that a short tap can
  // still be seen after the finger has lifted.
  if (index == flashRow) {
    g.setColor(WHITE, 0.2f);
    g.fillRect(left + 2, ry, width - 4, rh);
  }
}

void VoiceUI::paintVolumeBar(mGraphics& g, int x, int y, int w, int h, int percent) {
  g.setColor(BLACK, 0.55f);
  g.fillRect(x, y, w, h);
  g.setColor(sliderActive ? COL_GOLD_BRIGHT : COL_GOLD_DARK);
  g.drawRect(x, y, w - 1, h - 1);
  // The fill runs inside the one-pixel frame: for a bar 227 wide, 50 percent gives 50 * 225 / 100
  // = 112. Its upper part is brighter than its lower.
  const int f = percent * (w - 2) / 100;
  if (f >= 1) {
    const int upper = (h - 2) / 2;
    g.setColor(COL_GOLD_BRIGHT);
    g.fillRect(x + 1, y + 1, f, upper);
    g.setColor(COL_GOLD);
    g.fillRect(x + 1, y + 1 + upper, f, h - 2 - upper);
  }
  g.setColor(WHITE);
  // At 100 percent the marker would pass the end of the bar, so it is held to the last two columns
  // inside the frame.
  g.fillRect(std::min(x + w - 3, x + 1 + f), y, 2, h);
  g.setColor(BLACK, 0.35f);
  for (int tick : {w / 4, w / 2, 3 * w / 4}) g.fillRect(x + tick, y + 1, 1, h - 2);
}

}  // namespace kvo

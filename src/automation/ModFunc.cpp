/*
 * Starts the hub from its stored settings and then drives the automatic features from one step.
 * step() lets the automatic travel go first, then Update() takes in what the workers posted and
 * runScheduled() starts each feature whose switch is on and whose interval has passed. The
 * features share the hub's fields, and each timed one keeps its own time of last run, so they do
 * not delay one another. The typed settings for speed, pace and frame rate are checked here before
 * they reach the engine. onResetToLogin() undoes the running state in a fixed order.
 */
#include "automation/ModFunc.h"
// The hub's start-up and stored settings, its scheduler, the speed, pace and frame rate, the
// scrolling notice line and its part of the state dump.
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "automation/AutoXmap.h"
#include "automation/PickMob.h"
#include "platform/Engine.h"
#include "platform/FontLibrary.h"
#include "platform/mFont.h"
#include "platform/base/mSystem.h"
#include "platform/base/Text.h"
#include "protocol/Service.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/MapState.h"
#include "world/Pace.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

namespace {

namespace rec = RecordNames;

constexpr float NORMAL_FPS = 30;
constexpr int32_t SPEED_MIN = 1, SPEED_MAX = 100, FPS_MIN = 60, FPS_MAX = 1000;
constexpr double PACE_MIN = 0.5, PACE_MAX = 4;
constexpr int NOTIF_FONT_SIZE = 7;

// A switch the hub keeps in an integer record (1 on, 0 off).
struct StoredSwitch {
  // A record name paired with a pointer to member, so one loop can fill all the switches. A new
  // stored switch needs only a row in the table below.
  std::string_view record;
  bool ModFunc::*field;
};

// Every stored switch, read back at start-up.
constexpr StoredSwitch STORED_SWITCHES[] = {
    {rec::background, &ModFunc::GiamDungLuong}, {rec::anplayer, &ModFunc::AnPlayer},
    {rec::autoWakeUp, &ModFunc::autoWakeUp},    {rec::vietnamese, &ModFunc::isVietnamese},
    {rec::isHighFps, &ModFunc::isHighFps},      {rec::IntroOff, &ModFunc::isIntroOff},
    {rec::inventory, &ModFunc::isInventory},    {rec::effectinven, &ModFunc::isEffectInven},
    {rec::showid, &ModFunc::isShowID},          {rec::editbutton, &ModFunc::isEditButton},
    {rec::logo, &ModFunc::isLogo},              {rec::logoGif, &ModFunc::isLogoGif},
};

// A stored switch: absent, on, off, or damaged (not one byte of 0 or 1).
enum class Stored { Absent, On, Off, Damaged };

Stored readSwitch(Rms& rms, std::string_view record) {
  // Reads the raw bytes and not an integer, so that a missing record and a broken one can be told
  // apart.
  const OptionalBytes bytes = rms.loadRMS(record);
  if (!bytes) return Stored::Absent;
  if (bytes->size() != 1 || ((*bytes)[0] != 0 && (*bytes)[0] != 1)) return Stored::Damaged;
  return (*bytes)[0] == 1 ? Stored::On : Stored::Off;
}

// "1,5" and "1.5" alike; nothing else around the number.
std::optional<double> decimalOf(std::string s) {
  // The parser accepts only a point as the decimal mark. With two commas, "1,2,3" becomes "1.2.3",
  // which is not read to its end and is refused.
  for (char& c : s)
    if (c == ',') c = '.';
  const std::string_view t = trim(s);
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The parser also takes "inf" and "nan" as numbers, so the finite test is needed; a range test
  // alone would let "nan" through, as all its comparisons are false.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int32_t> integerIn(const std::string& s, int32_t lo, int32_t hi) {
  int64_t value = 0;
  // The bounds are those of an int32_t range, so the narrowing below cannot lose anything.
  if (!wholeNumber(s, lo, hi, value)) return std::nullopt;
  return static_cast<int32_t>(value);
}

// 1.5 as "1.5", 2 as "2".
std::string shortNumber(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

ModFunc::ModFunc(HubParts parts) : p_(std::move(parts)), workers_(queue_) {
  // Texts the queue has to show go the same way as the hub's own notices.
  queue_.setInfoSink([this](const std::string& text) { say(text); });
  setUpAutoItems();
  setUpGoBack();
}

// Workers have to end before the members they use are destroyed.
ModFunc::~ModFunc() { workers_.stopAll(); }

std::shared_ptr<Char> ModFunc::me() const { return p_.world.myCharz(); }

int64_t ModFunc::now() const { return mSystem::currentTimeMillis(); }

void ModFunc::say(const std::string& text) { p_.map.info1.addInfo(text, 0); }

void ModFunc::sayToggle(const std::string& caption, bool on) { say(caption + (on ? "[Bật]" : "[Tắt]")); }

// ---- start-up ----------------------------------------------------------------------------

void ModFunc::LoadGame() {
  // The scale is set again from the field, so the engine agrees with the hub at start-up.
  p_.engine.setTimeScale(gameSpeed);
  isfpscao = 60;
  listItemAuto.clear();
  listSkillsAuto.clear();
  // These defaults must come before the stored settings are read: an absent or damaged record
  // leaves its field as it is.
  isHighFps = isInventory = isEffectInven = true;
  readStoredSettings();
  // Comes after the reading because it writes isHighFps back and sets the frame rate from it. The
  // record therefore exists, with a proper value, after the first start.
  ChangeFPSTarget();
  if (autoWakeUp) say("Tự động hồi sinh [Bật]");
}

void ModFunc::readStoredSettings() {
  Rms& rms = p_.rms();
  // Runs once per storage: the mark written last keeps later starts from turning the logos on
  // again over the player's own choice.
  if (rms.loadRMSInt(rec::newLogo) != 1) {
    rms.saveRMSInt(rec::logo, 1);
    rms.saveRMSInt(rec::logoGif, 1);
    rms.saveRMSInt(rec::newLogo, 1);
  }
  std::vector<std::string> damaged;
  for (const StoredSwitch& s : STORED_SWITCHES) {
    // When a logo is ruled out by its ModNot switch, the stored value must not bring it back.
    if ((s.field == &ModFunc::isLogo && ModNotLogo) || (s.field == &ModFunc::isLogoGif && ModNotLogoGif)) continue;
    switch (readSwitch(rms, s.record)) {
      case Stored::On: this->*s.field = true; break;
      // Off is assigned as well, since some fields are on by default and would otherwise ignore a
      // stored 0.
      case Stored::Off: this->*s.field = false; break;
      case Stored::Damaged: damaged.emplace_back(s.record); break;
      case Stored::Absent: break;
    }
  }
  if (p_.host.isPC()) {
    // Our own Telex typing is for touch builds; a desktop has the system's input methods.
    isVietnamese = false;
    // The typing switch is also cleared in storage, while isEditButton is cleared only in memory
    // and its record stays.
    rms.saveRMSInt(rec::vietnamese, 0);
    isEditButton = false;
  }
  if (const auto stored = rms.loadRMSString(rec::buttonPositions)) {
    // The layout is replaced only when the whole text parses, so a bad record leaves the default
    // positions in place.
    if (auto layout = ButtonLayout::parse(*stored)) {
      buttonPositions = std::move(*layout);
    } else {
      damaged.emplace_back(rec::buttonPositions);
    }
  } else if (rms.loadRMS(rec::buttonPositions)) {
    damaged.emplace_back(rec::buttonPositions);
  }
  LoadAcc();
  // All damaged records are named in a single warning. None of them stops the start-up.
  if (!damaged.empty()) {
    std::string names;
    for (const auto& d : damaged) names += (names.empty() ? "" : ", ") + d;
    mSystem::warn("hub settings: damaged records, their defaults are used: " + names);
  }
}

void ModFunc::storeSwitch(std::string_view record, bool value) { p_.rms().saveRMSInt(record, value ? 1 : 0); }

// ---- the scheduler -----------------------------------------------------------------------

void ModFunc::step() {
  // Holds back travel and scheduler alike until the flag is set; onResetToLogin() clears it again.
  if (!canUpdate) return;
  p_.autoXmap.Update();
  Update();
}

void ModFunc::Update() {
  // Work posted by the workers runs first, so the features below already see its effects in this
  // step.
  queue_.runPosted();
  stepGoBack();
  if (!vietnameseNoticeShown_ && !p_.host.isPC() && isVietnamese) {
    // Set before the notice is shown, so it appears once in this object's life, even after a
    // return to the login screen.
    vietnameseNoticeShown_ = true;
    say("Gõ tiếng Việt: BẬT (gõ kiểu telex, ví dụ: chaof = chào)");
  }
  UpdateTouch();
  if (isShowFilterList) filterListInput();
  // One clock reading is handed down, so all the intervals in a step are measured against the same
  // moment.
  runScheduled(now());
}

void ModFunc::runScheduled(int64_t t) {
  // Called on every step with no interval, because it measures its own due times for arming and
  // buying.
  autoItems->step();
  if (isPeanPet && t - lastPeanPet >= PEAN_PET_MS) {
    const auto pet = p_.world.myPet;
    // A dead pet gets nothing. Otherwise stamina at a fifth or less, or HP or MP below a fifth, is
    // enough: of 1000 HP, 199 triggers the use and 200 does not.
    if (pet && pet->cHP > 0 &&
        (pet->cStamina <= pet->cMaxStamina / 5 || pet->cHP * 5 < pet->cHPFull || pet->cMP * 5 < pet->cMPFull)) {
      p_.host.doUseHP();
      // The time is taken only when a potion is really used, so a healthy pet is checked on every
      // step and helped as soon as it drops.
      lastPeanPet = t;
    }
  }
  // Worked out afresh on each step, so -1 shows whenever the feature is off, the slot is empty or
  // the item lacks the option.
  currPhale = -1;
  if (isAutoPhaLe && itemPhale) {
    const auto& bag = me()->arrItemBag;
    // The slot is looked up again instead of trusting itemPhale, so an item replaced in the bag
    // shows its new value. A negative index turns into a huge one and fails the size test.
    const auto index = static_cast<size_t>(itemPhale->indexUI);
    if (index < bag.size() && bag[index]) {
      for (const auto& o : bag[index]->itemOption)
        if (o.optionTemplate && o.optionTemplate->id == Item::OPT_MAXSTARSLOT) currPhale = o.param;
    }
  }
  if (isAutoChat && t - lastAutoChat >= AUTO_CHAT_MS) {
    // Set before the text is checked, so the reminder about a missing text also keeps to the
    // interval and does not fill the screen.
    lastAutoChat = t;
    if (textAutoChat.empty()) {
      say("Chưa cài nội dung tự động chat");
    } else {
      p_.service.chat(textAutoChat);
    }
  }
  if (isAutoChatTG && t - lastAutoChatTG >= AUTO_CHAT_TG_MS) {
    // The world chat has its own timer and text, so both chats can run side by side.
    lastAutoChatTG = t;
    if (textAutoChatTG.empty()) {
      say("Chưa cài nội dung tự động chat thế giới");
    } else {
      p_.service.chatGlobal(textAutoChatTG);
    }
  }
  // Item use and the zone list share this timer, and neither runs on an offline map.
  if (!p_.tileMap.isOfflineMap() && t - lastUpdateZones >= EVERY_SECOND_MS) {
    lastUpdateZones = t;
    if (isAutoUseItem) UseItemAuto();
    if (isUpdateZones) p_.service.openUIZone();
  }
  if (isAutoVQMM && t - lastVQMM >= EVERY_SECOND_MS) {
    lastVQMM = t;
    quayThuongDe();
  }
  if (autoWakeUp && t - lastAutoWakeUp >= EVERY_SECOND_MS) {
    // The time is noted before the call, as with the other timed features, so the interval counts
    // attempts and not successes.
    lastAutoWakeUp = t;
    AutoHoiSinh();
  }
  if (focusBoss && t - lastFocusBoss >= FOCUS_BOSS_MS) {
    lastFocusBoss = t;
    AutoFocusBoss();
  }
  // No interval is applied here; whatever pacing the attack needs has to come from AutoAttack()
  // itself.
  if (autoAttack) AutoAttack();
  updateNotifLine(t);
  // A value of -1 means no intrinsic run is going on; while one is, holding Q ends it.
  if (paramIntrinsic != -1 && p_.host.qHeld()) StopAutoIntrinsic();
  if (isAutoFilterItem && t - lastFilterTime >= FILTER_MS) {
    lastFilterTime = t;
    DoFilter();
  }
  if (isdoBoss && t - currDoBoss >= EVERY_SECOND_MS) {
    currDoBoss = t;
    DoBoss();
  }
}

// ---- the scrolling notice line -------------------------------------------------------------

void ModFunc::AddNotifTichXanh(const std::string& text) {
  // An idle line starts at the right edge with a fresh step time. Without that, the time spent
  // empty would count as steps and the new text would jump far to the left.
  if (listNotifTichXanh.empty()) {
    xNotif = p_.host.canvasWidth();
    lastNotifStep_ = now();
  }
  listNotifTichXanh.push_back(text);
  // The oldest text is dropped past the limit, even if it is the one on screen; the next then
  // takes over at the same x.
  if (listNotifTichXanh.size() > MAX_NOTIF_TICH_XANH) listNotifTichXanh.erase(listNotifTichXanh.begin());
}

int32_t ModFunc::notifWidth(const std::string& text) const {
  // Measured with the size and weight given here, which must match the drawn text or it would
  // vanish too early or too late.
  return mFont(p_.engine.fonts(), NOTIF_FONT_SIZE, 0xFFFFFF, true).getWidth(text);
}

void ModFunc::updateNotifLine(int64_t t) {
  if (listNotifTichXanh.empty()) return;
  const int64_t steps = (t - lastNotifStep_) / NOTIF_STEP_MS;
  if (steps <= 0) return;
  // Only whole steps are taken off, so the remainder counts next time. With a step of 20 ms, 50 ms
  // would move two pixels and leave 10 ms.
  lastNotifStep_ += steps * NOTIF_STEP_MS;
  // The limit keeps the cast and the subtraction within 32 bits after a very long pause.
  xNotif -= static_cast<int32_t>(std::min<int64_t>(steps, 100000));
  // A text that has scrolled out gives way to the next, which starts at the right edge.
  while (!listNotifTichXanh.empty() && xNotif + notifWidth(listNotifTichXanh.front()) < 0) {
    listNotifTichXanh.erase(listNotifTichXanh.begin());
    // Since the next text starts at the right edge, it is not skipped in the same pass, however
    // many steps were due.
    xNotif = p_.host.canvasWidth();
  }
}

// ---- speed, pace and frame rate ------------------------------------------------------------

void ModFunc::ChangeGameSpeed(const std::string& s) {
  const auto n = integerIn(s, SPEED_MIN, SPEED_MAX);
  // Anything but a whole number in range leaves the speed as it was and only shows the hint.
  if (!n) {
    say("Chỉ nhập số từ 1 đến 100");
    return;
  }
  gameSpeed = static_cast<float>(*n);
  p_.engine.setTimeScale(gameSpeed);
  say("Tốc độ game: " + std::to_string(*n));
}

void ModFunc::ChangePace(const std::string& s) {
  const auto v = decimalOf(s);
  // The missing value must be tested first, since the comparisons read through it. Both ends of
  // the range are allowed.
  if (!v || *v < PACE_MIN || *v > PACE_MAX) {
    say("Chỉ nhập số từ 0.5 đến 4");
    return;
  }
  p_.pace.pace = static_cast<float>(*v);
  say("Nhịp game: " + shortNumber(*v));
}

void ModFunc::Changeisfps(const std::string& s) {
  const auto n = integerIn(s, FPS_MIN, FPS_MAX);
  if (!n) {
    say("Chỉ nhập số từ 60 đến 1000");
    return;
  }
  // The number is kept even while the high rate is off. It then takes effect when
  // ChangeFPSTarget() next runs with the switch on.
  isfpscao = *n;
  p_.engine.setTargetFrameRate(isHighFps ? isfpscao : static_cast<int>(NORMAL_FPS));
  say("FPS: " + std::to_string(*n));
}

void ModFunc::ChangeFPSTarget() {
  // Stores the switch along with applying it, so callers set isHighFps and call this one method.
  storeSwitch(rec::isHighFps, isHighFps);
  p_.engine.setTargetFrameRate(isHighFps ? isfpscao : static_cast<int>(NORMAL_FPS));
}

int32_t ModFunc::PaceTocDo(int32_t base, int32_t frame) { return p_.pace.PaceTocDo(base, frame); }
int32_t ModFunc::PaceBay(int32_t base, int32_t frame) { return p_.pace.PaceBay(base, frame); }
int32_t ModFunc::PaceQuai(int32_t base, int32_t frame) { return p_.pace.PaceQuai(base, frame); }
int32_t ModFunc::PaceNhan(int32_t v) const { return p_.pace.PaceNhan(v); }
int32_t ModFunc::PaceBuoc() { return p_.pace.PaceBuoc(); }

// ---- the variant's life --------------------------------------------------------------------

void ModFunc::onResetToLogin() {
  // Stops the scheduler first, so no feature starts anew while the rest is being taken down.
  canUpdate = false;
  autoLogin.waitToNextLogin = false;
  isAutoPhaLe = false;  // its worker goes with the connection
  // The workers must stop before the queue is cleared; the other way round, one could still post
  // work that would run in the next session.
  workers_.stopAll();
  queue_.clear();
  goBackTrip_.stop();
  // The purchases end here without the closing line, as nothing was completed.
  autoItems->endBuying();
  resetThuongDe();
}

// "bosses": every notice with its map id and age in seconds.
nlohmann::json ModFunc::bossesState() const {
  nlohmann::json list = nlohmann::json::array();
  // The age is whole seconds, cut off and not rounded: 1999 ms gives 1.
  for (const auto& b : bossNotices.bossNotif())
    list.push_back({{"name", b.nameBoss}, {"map", b.mapName}, {"mapID", b.mapID}, {"ageSeconds", (now() - b.time) / 1000}});
  return list;
}

void ModFunc::dumpState(nlohmann::json& out) const {
  nlohmann::json switches = {
      {"canUpdate", canUpdate},           {"autoAttack", autoAttack},         {"autoWakeUp", autoWakeUp},
      {"isAutoPhaLe", isAutoPhaLe},       {"isAutoVQMM", isAutoVQMM},         {"isPeanPet", isPeanPet},
      {"isUpdateZones", isUpdateZones},   {"userOpenZones", userOpenZones},   {"showCharsInMap", showCharsInMap},
      {"showInfoMe", showInfoMe},         {"isShowButton", isShowButton},     {"isHighFps", isHighFps},
      {"isIntroOff", isIntroOff},         {"isCollectAll", isCollectAll},     {"isOpenThuongDe", isOpenThuongDe},
      {"isPaintThuongDe", isPaintThuongDe}, {"lineToBoss", lineToBoss},       {"focusBoss", focusBoss},
      {"isVietnamese", isVietnamese},     {"isAutoChat", isAutoChat},         {"isAutoChatTG", isAutoChatTG},
      {"isFilterItem", isFilterItem},     {"isAutoFilterItem", isAutoFilterItem},
      {"isShowFilterList", isShowFilterList}, {"isAutoBuying", isAutoBuying}, {"notifBoss", notifBoss},
      {"notifKillBoss", notifKillBoss},   {"isdoBoss", isdoBoss},             {"isAutoLogin", isAutoLogin},
      {"isOpenAccMAnager", isOpenAccMAnager}, {"isInventory", isInventory},   {"isEffectInven", isEffectInven},
      {"isLogo", isLogo},                 {"isLogoGif", isLogoGif},           {"GiamDungLuong", GiamDungLuong},
      {"AnPlayer", AnPlayer},             {"isShowID", isShowID},             {"isEditButton", isEditButton},
      {"ModNotLogo", ModNotLogo},         {"ModNotLogoGif", ModNotLogoGif},   {"isAutoUseItem", isAutoUseItem},
      {"isShowMenuChat", isShowMenuChat}, {"isPaintBg", isPaintBg},
  };
  nlohmann::json buttons = nlohmann::json::object();
  // A JSON object is keyed by name, so each button appears once with its x and y as a pair.
  for (const auto& b : buttonPositions.buttons()) buttons[b.name] = {b.at.x, b.at.y};
  const float timeScale = p_.engine.timeScale();
  // Moved values such as the switches are not used again after this. The steps per second follow
  // the engine's real time scale and not gameSpeed, so a difference between the two shows: a 20 ms
  // step at scale 2 would give 100. Accounts appear only as a count.
  out["hub"] = {
      {"switches", std::move(switches)},
      {"gameSpeed", gameSpeed},
      {"timeScale", timeScale},
      {"stepsPerSecond", 1000.0f / static_cast<float>(Engine::FIXED_STEP_MS) * timeScale},
      {"pace", p_.pace.pace},
      {"fps", {{"isfpscao", isfpscao}, {"target", p_.engine.targetFrameRate()}}},
      {"nhapUnicodePc", nhapUnicodePc},
      {"textAutoChat", textAutoChat},
      {"textAutoChatTG", textAutoChatTG},
      {"bossCanDo", bossCanDo},
      {"indexAutoPoint", indexAutoPoint},
      {"pointIncrease", pointIncrease},
      {"paramIntrinsic", paramIntrinsic},
      {"notice", {{"texts", listNotifTichXanh}, {"x", xNotif}}},
      {"buttons", std::move(buttons)},
      {"accounts", accounts.size()},
      {"bosses", bossesState()},
      {"autoItems", autoItemsState()},
      {"massacreTypes", p_.pickMob.TypeMobsTanSat},
      {"goBackTrip", goBackState()},
  };
  // Adds its part to the same object, so it receives the whole output and not just the "hub"
  // entry.
  dumpCharAutomation(out);
}

}  // namespace kvo

#include "automation/ModFunc.h"
// Automatic potential points: a worker raises one base value of the character (or of its
// pet) a hundred points at a time until it reaches the typed target or the potential runs
// out. Each round is done on the frame thread; the worker keeps the pace.
#include <array>
#include <charconv>

#include "automation/FrameStep.h"
#include "platform/base/Text.h"
#include "protocol/Service.h"
#include "world/Char.h"
#include "world/World.h"

namespace kvo {

namespace {

constexpr std::array<const char*, ModFunc::POINT_TYPES> strPointTypes = {"HP", "MP", "Sức Đánh", "Giáp", "Chí mạng"};
constexpr auto POINT_PAUSE = std::chrono::milliseconds(500);
constexpr int POINTS_PER_REQUEST = 100;

std::optional<int64_t> parseTarget(std::string_view text) {
  text = trim(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int64_t baseValue(const Char& c, int32_t index) {
  switch (index) {
    case 0: return c.cHPGoc;
    case 1: return c.cMPGoc;
    case 2: return c.cDamGoc;
    case 3: return c.cDefGoc;
    default: return c.cCriticalGoc;
  }
}

}  // namespace

void ModFunc::SetIncreasePoint(const std::string& target) {
  const auto value = parseTarget(target);
  if (!value || *value < 1 || indexAutoPoint < 0 || indexAutoPoint >= POINT_TYPES) {
    say("Có lỗi xảy ra (100)");
    return;
  }
  pointIncrease = *value;
  say(std::string("Tự động tăng ") + strPointTypes[static_cast<size_t>(indexAutoPoint)] + " đến " +
      std::to_string(*value));
  // A new target ends the worker of the last one.
  const int32_t run = ++pointRun_;
  startWorker("AutoPoint", [this, run](std::stop_token stop, HubQueue& queue) {
    while (onFrameThread(stop, queue, [this, run] { return run == pointRun_ && DoAutoIncreasePoint(); }))
      if (!HubQueue::sleepFor(stop, POINT_PAUSE)) return;
  });
}

bool ModFunc::DoAutoIncreasePoint() {
  if (indexAutoPoint < 0 || indexAutoPoint >= POINT_TYPES || pointIncrease <= 0) return false;
  const auto who = autoPointForPet ? p_.world.myPetz() : me();
  if (who->cTiemNang <= 0) {
    say("Bạn không đủ tiềm năng");
    stopPoints();
    return false;
  }
  if (baseValue(*who, indexAutoPoint) >= pointIncrease) {
    say("Đã đạt chỉ số yêu cầu");
    stopPoints();
    return false;
  }
  p_.service.upPotential(autoPointForPet, indexAutoPoint, POINTS_PER_REQUEST);
  return true;
}

void ModFunc::stopPoints() {
  indexAutoPoint = -1;
  pointIncrease = 0;
  autoPointForPet = false;
}

}  // namespace kvo

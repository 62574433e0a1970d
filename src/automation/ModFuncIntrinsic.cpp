#include "automation/ModFunc.h"
// Automatic intrinsic reroll: the player chose an intrinsic and a percentage; a worker asks
// for a new intrinsic again and again (on the frame thread, half a second apart) until the
// server's result names the chosen one at that percentage or more (CheckAutoIntrinsic).
#include <chrono>

#include "automation/FrameStep.h"
#include "automation/IntrinsicText.h"
#include "protocol/Service.h"
#include "wire/messages/Companion.h"

namespace kvo {

namespace {

constexpr auto INTRINSIC_PAUSE = std::chrono::milliseconds(500);

}  // namespace

void ModFunc::SetAutoIntrinsic(int32_t param) {
  if (curSelectIntrinsic.empty()) {
    say("Chỉ số đã chọn không đúng! (1)");
    return;
  }
  const auto most = intrinsicMaximum(curSelectIntrinsic);
  if (param < 1 || !most || param > *most) {
    say("Chỉ số đã chọn không đúng! (0)");
    return;
  }
  const std::string name = parseIntrinsic(curSelectIntrinsic).name;
  if (name.empty()) {
    say("Có lỗi xảy ra, vui lòng liên hệ ADMIN!");
    paramIntrinsic = -1;
    curSelectIntrinsic.clear();
    return;
  }
  paramIntrinsic = param;
  curSelectIntrinsic = name;
  const int32_t run = ++intrinsicRun_;
  startWorker("AutoIntrinsic", [this, run](std::stop_token stop, HubQueue& queue) {
    const auto still = [this, run] { return run == intrinsicRun_ && paramIntrinsic != -1; };
    // The step may outlive this frame of the worker in the queue: it holds its own copies.
    auto send = [&stop, &queue, still](std::function<void()> request) {
      return onFrameThread(stop, queue,
                           [still, request] {
                             if (!still()) return false;
                             request();
                             return true;
                           }) &&
             HubQueue::sleepFor(stop, INTRINSIC_PAUSE);
    };
    while (send([this] { p_.service.speacialSkill(0); }) &&
           send([this] { p_.service.confirmMenu(messages::INTRINSIC_MASTER, messages::INTRINSIC_OPEN_NEW); }) &&
           send([this] { p_.service.confirmMenu(messages::INTRINSIC_MASTER, messages::INTRINSIC_YES); })) {
    }
  });
}

void ModFunc::StopAutoIntrinsic() {
  paramIntrinsic = -1;
  curSelectIntrinsic.clear();
  say("Đã dừng auto mở nội tại");
}

}  // namespace kvo

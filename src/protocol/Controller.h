#pragma once
// Incoming message dispatcher of one variant. The sessions' threads only set the atomic
// connection flags; the frame step reads and clears them.
#include <atomic>

namespace kvo {

class Main;

class Controller {
 public:
  explicit Controller(Main& main) : main_(main) {}

  std::atomic<bool> isConnectOK{false};
  std::atomic<bool> isConnectionFail{false};
  std::atomic<bool> isDisconnected{false};
  std::atomic<bool> isMain{true};  // which session raised the last flag
  std::atomic<bool> isLoadingData{false};
  std::atomic<bool> isStopReadMessage{false};

 private:
  Main& main_;
};

}  // namespace kvo

#pragma once
// Settings and switches of the variant's automation hub.
#include <atomic>

namespace kvo {

class Main;

class ModFunc {
 public:
  explicit ModFunc(Main& main) : main_(main) {}

  Main& main() { return main_; }

  // Set by the server (command -42): Message::readLong then reads 4 bytes instead of 8.
  // Atomic because received messages read it through a pointer given at their creation.
  std::atomic<bool> isReadInt{false};

  // The hub's scheduler may run (set once a map has loaded).
  bool canUpdate = false;

 private:
  Main& main_;
};

}  // namespace kvo

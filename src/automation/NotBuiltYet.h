#pragma once
// The automation features that later work builds: until then the hub's calls into them say so
// in the log, once per feature, and do nothing else.
#include <set>
#include <string>
#include <string_view>

#include "platform/base/mSystem.h"

namespace kvo {

class NotBuiltYet {
 public:
  void operator()(std::string_view what) {
    if (logged_.emplace(what).second) mSystem::log(std::string(what) + ": not built yet");
  }

 private:
  std::set<std::string, std::less<>> logged_;
};

}  // namespace kvo

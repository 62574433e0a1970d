#pragma once
// Anything a command can report to: screens, dialogs, waypoints, the automation.
#include <any>
#include <cstdint>

namespace kvo {

class IActionListener {
 public:
  virtual ~IActionListener() = default;
  virtual void perform(int32_t idAction, const std::any& p) = 0;
};

}  // namespace kvo

#pragma once
// Timed input for scripted runs. One event a line: the fixed-step number, then
//   tap X Y                      press at step N, release at step N + 1
//   drag X1 Y1 X2 Y2 [STEPS]     press at N, move evenly over STEPS steps (default 10),
//                                release at the end point one step later
//   key NAME | keydown NAME | keyup NAME   (key = down and up at step N)
//   text "UTF-8 text"            typed text (\" \\ \n escapes); reaches an active text field
//   tab N                        brings variant N (1 or 2) to the front
//   finger F down X Y | finger F move X Y | finger F up [X Y]
//                                one finger (0 to 9) of a touch screen, several at once; up
//                                without a position lifts it where it last was
//   blur                         the window loses focus (held keys, fingers, pointer let go)
// '#' starts a comment; blank lines are ignored. Coordinates are canvas units (multiplied
// by the zoom level when played) unless written with a "px" suffix (window pixels from the
// top-left). Key names are SDL key names ("Return", "Escape", "Left", "A", "-", "F1"...).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RawInput.h"

namespace kvo {

class LoopEngine;

struct ScriptEvent {
  enum class Kind { Input, Tab };
  int64_t step = 0;
  Kind kind = Kind::Input;
  RawInput input;         // Input: positions as written (see pixels)
  bool pixels = false;    // positions already in pixels
  int tab = 0;            // Tab: 1 or 2
  int line = 0;           // source line, for messages
};

class InputScript {
 public:
  static constexpr size_t MAX_FILE_BYTES = 4 << 20;
  static constexpr size_t MAX_LINE_BYTES = 4096;
  static constexpr size_t MAX_EVENTS = 1'000'000;
  static constexpr int64_t MAX_STEP = 100'000'000;
  static constexpr double MAX_COORD = 100'000;
  static constexpr int MAX_DRAG_STEPS = 1000;
  static constexpr size_t MAX_TEXT_BYTES = 1024;
  static constexpr int64_t MAX_FINGER = 9;

  // None, with "line N: what is wrong" in *error, for anything malformed.
  static std::optional<InputScript> parse(std::string_view text, std::string* error);
  static std::optional<InputScript> load(const std::filesystem::path& file, std::string* error);

  // Sorted by step; events of one step keep their order in the file.
  const std::vector<ScriptEvent>& events() const { return events_; }
  int64_t lastStep() const { return events_.empty() ? 0 : events_.back().step; }

 private:
  std::vector<ScriptEvent> events_;
};

// Feeds a script into an engine: each step's events are injected just before that fixed
// step runs (so they reach the GUI passes of the same frame).
class ScriptPlayer {
 public:
  using ZoomFn = std::function<int()>;
  using TabFn = std::function<void(int variant)>;

  ScriptPlayer(InputScript script, ZoomFn zoom, TabFn tab);
  // Installs the player as the engine's before-fixed-step hook.
  void attach(LoopEngine& engine);
  // The events due at a step, converted to pixels, delivered to the engine or the tab hook.
  void play(LoopEngine& engine, int64_t step);

 private:
  InputScript script_;
  ZoomFn zoom_;
  TabFn tab_;
  size_t next_ = 0;
};

}  // namespace kvo

/*
 * Turns a timed text script into input events sorted by step, then feeds them to a running engine.
 * Loading reads the file into memory and hands its text to the parser, which strips comments and
 * lets each remaining line append its events to one list. A malformed line throws a private error
 * type; the parser catches it, adds the line number and gives up on the whole script. The player
 * walks the sorted list with an index that only moves forward, driven by the engine's hook before
 * each fixed step, and scales canvas positions to pixels at that moment.
 */
#include "platform/InputScript.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <limits>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/base/AtomicFile.h"
#include "platform/LoopEngine.h"
#include "platform/base/Text.h"

namespace kvo {
namespace {

// Carries the reason a line was refused, without its number, which InputScript::parse adds where
// it catches this. It does not derive from std::exception, so only a handler naming this type (or
// a catch-all) stops it.
class LineError {
 public:
  explicit LineError(std::string what) : what_(std::move(what)) {}
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

// Cuts the next word off the front of rest, which shrinks in place. At the end of the line it
// gives an empty word, which callers take as a missing argument. The result points into the script
// text, so it must not outlive that text.
std::string_view nextWord(std::string_view& rest) {
  rest = trim(rest);
  size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

int64_t parseInteger(std::string_view word, int64_t lo, int64_t hi, const char* what) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character that does not fit and still reports success, so
  // "12abc" is caught only by comparing end with the end of the word.
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || value < lo ||
      value > hi) {
    throw LineError(std::string(what) + " must be a whole number from " + std::to_string(lo) +
                    " to " + std::to_string(hi) + ", not '" + std::string(word.substr(0, 40)) + "'");
  }
  return value;
}

struct Coord {
  double value;
  bool pixels;
};

Coord parseCoord(std::string_view word) {
  bool pixels = false;
  // A bare "px" keeps its letters and then fails as a number.
  if (word.size() > 2 && word.substr(word.size() - 2) == "px") {
    pixels = true;
    word.remove_suffix(2);
  }
  double value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars also reads "inf" and "nan". A NaN would pass the size comparison, since every
  // comparison with it is false, so the isfinite test is needed.
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
      std::abs(value) > InputScript::MAX_COORD) {
    throw LineError("bad coordinate '" + std::string(word.substr(0, 40)) + "'");
  }
  return {value, pixels};
}

// Aliases match by exact spelling and replace the name before SDL looks it up; other names go to
// SDL as written.
int32_t parseKey(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> ALIASES[] = {
      {"enter", "Return"}, {"esc", "Escape"}, {"shift", "Left Shift"}, {"ctrl", "Left Ctrl"},
      {"minus", "-"},      {"space", "Space"},       {"star", "Keypad *"}};
  if (name.empty()) throw LineError("key name missing");
  std::string lookup(name);
  for (const auto& [alias, real] : ALIASES) {
    if (name == alias) lookup = real;
  }
  const SDL_Keycode key = SDL_GetKeyFromName(lookup.c_str());
  if (key == SDLK_UNKNOWN) throw LineError("unknown key name '" + std::string(name.substr(0, 40)) + "'");
  return key;
}

// Takes everything left on the line as one quoted text and resolves its escapes: "a\"b" gives the
// three characters a"b. The quotes must be the first and last characters, so nothing may follow
// the text except blanks or a comment.
std::string parseQuoted(std::string_view rest) {
  rest = trim(rest);
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
    throw LineError("text must be written in double quotes");
  }
  rest = rest.substr(1, rest.size() - 2);
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') throw LineError("unescaped quote inside text (write \\\")");
    if (c == '\\') {
      // The closing quote is already cut off here, so in "ab\" the backslash comes last and has
      // nothing to escape.
      if (++i == rest.size()) throw LineError("text ends with a lone backslash");
      switch (rest[i]) {
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        case 'n': c = '\n'; break;
        default: throw LineError(std::string("unknown escape \\") + rest[i]);
      }
    }
    out += c;
  }
  // Counted after the escapes are resolved, and in bytes, so one accented letter takes more than
  // one.
  if (out.size() > InputScript::MAX_TEXT_BYTES) throw LineError("text longer than 1024 bytes");
  return out;
}

// Builds an event with a position, for the pointer and for fingers alike. The coordinates stay as
// written; the pixels flag tells ScriptPlayer::play whether the zoom still applies.
ScriptEvent pointer(int64_t step, RawInput::Kind kind, Coord x, Coord y) {
  if (x.pixels != y.pixels) throw LineError("mix of px and canvas units in one position");
  ScriptEvent e;
  e.step = step;
  e.input.kind = kind;
  e.input.x = static_cast<float>(x.value);
  e.input.y = static_cast<float>(y.value);
  e.pixels = x.pixels;
  return e;
}

void expectEnd(std::string_view rest) {
  if (!trim(rest).empty()) throw LineError("unexpected '" + std::string(trim(rest).substr(0, 40)) + "'");
}

// The line up to a '#' that starts a comment: one outside quoted text, at the start or after a
// blank.
std::string_view withoutComment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Skips the escaped character, so that \" does not end the quoted part and expose a later '#'.
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// Appends the events of one line, which must already be trimmed and free of comments. It throws
// LineError for anything malformed; the caller then drops the whole script, so events already
// appended do no harm.
void parseLine(std::string_view line, std::vector<ScriptEvent>& out) {
  std::string_view rest = line;
  // The limit holds for the written step only: the release of a tap or drag lands on a later step
  // and may pass it.
  const int64_t step = parseInteger(nextWord(rest), 1, InputScript::MAX_STEP, "the step");
  const std::string_view verb = nextWord(rest);
  if (verb == "tap") {
    // Declarators are initialised from left to right, so X is cut off before Y. As two arguments
    // of one call their order would not be fixed.
    const Coord x = parseCoord(nextWord(rest)), y = parseCoord(nextWord(rest));
    expectEnd(rest);
    out.push_back(pointer(step, RawInput::Kind::PointerDown, x, y));
    out.push_back(pointer(step + 1, RawInput::Kind::PointerUp, x, y));
  } else if (verb == "drag") {
    const Coord x1 = parseCoord(nextWord(rest)), y1 = parseCoord(nextWord(rest));
    const Coord x2 = parseCoord(nextWord(rest)), y2 = parseCoord(nextWord(rest));
    const std::string_view stepsWord = nextWord(rest);
    const int64_t steps = stepsWord.empty() ? 10 : parseInteger(stepsWord, 1, InputScript::MAX_DRAG_STEPS, "STEPS");
    expectEnd(rest);
    if (x1.pixels != x2.pixels) throw LineError("mix of px and canvas units in one drag");
    out.push_back(pointer(step, RawInput::Kind::PointerDown, x1, y1));
    // Example: "100 drag 0 0 50 0 5" presses at step 100, moves to x = 10, 20, 30, 40, 50 at steps
    // 101 to 105 and releases at 106.
    for (int64_t i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(steps);
      out.push_back(pointer(step + i, RawInput::Kind::PointerMove,
                            {x1.value + (x2.value - x1.value) * t, x1.pixels},
                            {y1.value + (y2.value - y1.value) * t, y1.pixels}));
    }
    out.push_back(pointer(step + steps + 1, RawInput::Kind::PointerUp, x2, y2));
  } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
    // The whole rest is the name, because SDL key names may contain blanks ("Left Shift").
    const int32_t key = parseKey(trim(rest));
    ScriptEvent e;
    e.step = step;
    e.input.keyCode = key;
    if (verb != "keyup") {
      e.input.kind = RawInput::Kind::KeyDown;
      out.push_back(e);
    }
    if (verb != "keydown") {
      e.input.kind = RawInput::Kind::KeyUp;
      out.push_back(e);
    }
  } else if (verb == "text") {
    ScriptEvent e;
    e.step = step;
    e.input.kind = RawInput::Kind::Text;
    e.input.text = parseQuoted(rest);
    out.push_back(std::move(e));
  } else if (verb == "tab") {
    ScriptEvent e;
    e.step = step;
    e.kind = ScriptEvent::Kind::Tab;
    e.tab = static_cast<int>(parseInteger(nextWord(rest), 1, 2, "the variant"));
    expectEnd(rest);
    out.push_back(e);
  } else if (verb == "finger") {
    const int64_t finger = parseInteger(nextWord(rest), 0, InputScript::MAX_FINGER, "the finger");
    const std::string_view what = nextWord(rest);
    RawInput::Kind kind;
    if (what == "down") kind = RawInput::Kind::FingerDown;
    else if (what == "move") kind = RawInput::Kind::FingerMove;
    else if (what == "up") kind = RawInput::Kind::FingerUp;
    else throw LineError("a finger goes down, moves or goes up, not '" + std::string(what.substr(0, 40)) + "'");
    ScriptEvent e;
    if (kind == RawInput::Kind::FingerUp && trim(rest).empty()) {
      // Lifted where it last was.
      e.step = step;
      e.input.kind = kind;
      // NaN stands for "no position given". It survives the zoom multiplication in play(), and
      // LoopEngine::handleInput replaces it with the finger's last position.
      e.input.x = e.input.y = std::numeric_limits<float>::quiet_NaN();
    } else {
      const Coord x = parseCoord(nextWord(rest)), y = parseCoord(nextWord(rest));
      expectEnd(rest);
      e = pointer(step, kind, x, y);
    }
    // Set after both branches, since the one with a position replaces the whole event.
    e.input.finger = finger;
    out.push_back(e);
  } else if (verb == "blur") {
    expectEnd(rest);
    ScriptEvent e;
    e.step = step;
    e.input.kind = RawInput::Kind::FocusLost;
    out.push_back(e);
  } else if (verb.empty()) {
    throw LineError("event missing after the step");
  } else {
    throw LineError("unknown event '" + std::string(verb.substr(0, 40)) +
                    "' (tap, drag, key, keydown, keyup, text, tab, finger, blur)");
  }
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string* error) {
  auto fail = [&](int line, const std::string& what) -> std::optional<InputScript> {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  if (text.size() > MAX_FILE_BYTES) return fail(0, "script larger than 4 MiB");
  InputScript script;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; taking all that is left ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() > MAX_LINE_BYTES) return fail(number, "line longer than 4096 bytes");
    if (line.find('\0') != std::string_view::npos) return fail(number, "NUL byte in line");
    line = trim(withoutComment(line));
    if (line.empty()) continue;
    // A line can add many events (a drag of 1000 steps adds 1002), so the line number is stamped
    // on all those from this index on.
    const size_t before = script.events_.size();
    try {
      parseLine(line, script.events_);
    } catch (const LineError& e) {
      return fail(number, e.what());
    }
    for (size_t i = before; i < script.events_.size(); ++i) script.events_[i].line = number;
    // Checked after each line, so the list can pass the limit by one line's events at most before
    // the parse fails.
    if (script.events_.size() > MAX_EVENTS) return fail(number, "more than 1000000 events");
  }
  // Lines may come in any order, and a drag reaches past the steps of the lines after it, so
  // sorting is needed. It must be stable: a "key" line puts down and up on the same step, and
  // swapping them would leave the key held.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.step < b.step; });
  return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string* error) {
  std::string why;
  auto text = readSmallFile(file, MAX_FILE_BYTES, &why);
  if (!text) {
    if (error) *error = "input script: " + why;
    return std::nullopt;
  }
  // The reason always goes to the local string, so a caller may pass a null error.
  auto script = parse(*text, &why);
  if (!script && error) *error = "input script " + file.string() + ", " + why;
  return script;
}

ScriptPlayer::ScriptPlayer(InputScript script, ZoomFn zoom, TabFn tab)
    : script_(std::move(script)), zoom_(std::move(zoom)), tab_(std::move(tab)) {}

// The hook keeps pointers to this player and the engine, so both must stay alive and in place as
// long as it can be called.
void ScriptPlayer::attach(LoopEngine& engine) {
  engine.setBeforeFixedStep([this, &engine](int64_t step) { play(engine, step); });
}

void ScriptPlayer::play(LoopEngine& engine, int64_t step) {
  const auto& events = script_.events();
  // Events of an earlier step not yet played are delivered too, and next_ passes each event once.
  // A player therefore runs its script a single time.
  while (next_ < events.size() && events[next_].step <= step) {
    const ScriptEvent& e = events[next_++];
    if (e.kind == ScriptEvent::Kind::Tab) {
      if (tab_) tab_(e.tab);
      continue;
    }
    RawInput in = e.input;
    if (!e.pixels) {
      // The zoom is asked for at each event, so a change during the run counts from the next one.
      // Anything below 1, or no function at all, counts as 1.
      const float zoom = static_cast<float>(std::max(1, zoom_ ? zoom_() : 1));
      in.x *= zoom;
      in.y *= zoom;
    }
    engine.inject(std::move(in));
  }
}

}  // namespace kvo

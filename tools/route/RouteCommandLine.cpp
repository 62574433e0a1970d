/*
 * Turns the arguments of kovara-route into RouteOptions, or into an exit code and a message for
 * the caller to print. One pass over the arguments checks flags against the FLAGS table, converts
 * their values and sets map ids aside as text. Only after the pass are required flags, the number
 * of maps and the map ids themselves checked, so flags and maps may come in any order. The first
 * problem found ends the parse. The help text is built from the same table, so a new flag needs
 * both a row there and handling in the parser.
 */
#include "tools/route/RouteCommandLine.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "world/formats/WorldData.h"

namespace kvo {
namespace {

// The error texts below spell this number out, so change them together.
constexpr size_t MAX_ARG_BYTES = 4096;
constexpr int MAX_TASK_ID = 32767;

// Makes an argument fit for an error message: at most 64 bytes, with control bytes shown as '?'.
// The unsigned loop variable keeps bytes from 0x80 up from comparing as negative and being
// replaced too.
std::string printable(std::string_view arg) {
  std::string out;
  for (unsigned char c : arg.substr(0, 64)) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  return out;
}

// The number in text when it is a whole number from lo to hi; else an error text.
std::string wholeNumber(std::string_view text, int lo, int hi, int& value) {
  int parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The end check refuses trailing text such as "12x", and ec catches both non-numbers and values
  // too large for int. "-1" does parse and is refused by the range. On failure value stays
  // untouched.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed < lo || parsed > hi)
    return "'" + printable(text) + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  value = parsed;
  return {};
}

struct Flag {
  std::string_view name;
  std::string_view value;  // empty: takes no value
  std::string_view help;
};

constexpr Flag FLAGS[] = {
    {"--gender", "G", "the character's gender, 0 to 2 (its home planet)"},
    {"--task", "T", "the character's main quest, 0 to 32767 (31 and up: after the late quest)"},
    {"--all", "", "every ordered pair of the graph's maps, one line each"},
    {"--help", "", "show this help"},
};

}  // namespace

std::string routeUsageText() {
  std::string text =
      "usage: kovara-route --gender G --task T FROM TO\n"
      "       kovara-route --gender G --task T --all\n"
      "Prints the route automatic travel takes from map FROM to map TO (ids 0 to " +
      std::to_string(formats::MAP_COUNT - 1) +
      ")\n"
      "as map ids separated by spaces, or \"none\". --all prints \"FROM TO\" and the route\n"
      "(or \"FROM TO none\") for every ordered pair of the graph's maps, ascending.\n"
      "Capsule links are left out.\n";
  for (const Flag& f : FLAGS) {
    std::string left = "  " + std::string(f.name);
    if (!f.value.empty()) left += " " + std::string(f.value);
    // Pads the left column to 14 characters, or by one space if it is longer: "  --gender G" has
    // 12, so two spaces follow.
    left.resize(std::max<size_t>(left.size() + 1, 14), ' ');
    text += left + std::string(f.help) + "\n";
  }
  return text;
}

ParsedRouteCommandLine parseRouteCommandLine(const std::vector<std::string_view>& args) {
  ParsedRouteCommandLine out;
  RouteOptions& o = out.options;
  // Returns a copy of out, so each check can report and leave in one statement.
  auto bad = [&out](const std::string& message) {
    out.exitCode = 2;
    out.message = "kovara-route: " + message + "\n";
    return out;
  };
  std::vector<std::string_view> maps;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() > MAX_ARG_BYTES) return bad("argument longer than 4096 bytes");
    // An empty argument or a lone "-" counts as a map id here and fails later as a number. "-5" is
    // looked up as a flag and reported as unknown.
    if (arg.substr(0, 1) != "-" || arg.size() == 1) {
      if (maps.size() == 2) return bad("unexpected argument '" + printable(arg) + "' (see --help)");
      maps.push_back(arg);
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // "--task=31" splits into "--task" and "31". "--task=" gives a value that is present but
    // empty, which the number check refuses.
    if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : FLAGS)
      if (f.name == name) flag = &f;
    if (!flag) return bad("unknown flag '" + printable(name) + "' (see --help)");
    const std::string flagName(flag->name);
    if (flag->value.empty() && value) return bad(flagName + " takes no value");
    if (!flag->value.empty() && !value) {
      if (i + 1 == args.size()) return bad(flagName + " needs a value " + std::string(flag->value));
      // Takes the next argument whatever it looks like: "--task --all" reads "--all" as the number
      // and fails.
      value = args[++i];
      if (value->size() > MAX_ARG_BYTES) return bad("argument longer than 4096 bytes");
    }
    // Help wins over anything after it, but an error earlier on the line is reported first.
    if (name == "--help") {
      out.exitCode = 0;
      out.message = routeUsageText();
      return out;
    }
    std::string error;
    if (name == "--all") {
      if (o.all) error = "given twice";
      o.all = true;
    } else {
      int& target = name == "--gender" ? o.gender : o.taskId;
      // -1 marks a flag not yet given; the accepted range starts at 0, so no valid value can be
      // mistaken for it.
      if (target != -1) error = "given twice";
      else error = wholeNumber(*value, 0, name == "--gender" ? 2 : MAX_TASK_ID, target);
    }
    if (!error.empty()) return bad(flagName + ": " + error);
  }
  if (o.gender == -1) return bad("--gender is required (see --help)");
  if (o.taskId == -1) return bad("--task is required (see --help)");
  // With --all, from and to keep their -1.
  if (o.all) {
    if (!maps.empty()) return bad("--all takes no FROM or TO");
    return out;
  }
  if (maps.size() != 2) return bad("needs FROM and TO map ids, or --all (see --help)");
  const char* names[] = {"FROM", "TO"};
  int* ids[] = {&o.from, &o.to};
  for (size_t k = 0; k < 2; ++k)
    if (std::string error = wholeNumber(maps[k], 0, formats::MAP_COUNT - 1, *ids[k]); !error.empty())
      return bad(std::string(names[k]) + ": " + error);
  return out;
}

}  // namespace kvo

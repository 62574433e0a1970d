/*
 * Turns the command line into options, or into a message and an exit code. A single table of flags
 * drives both the parser and the help text, and each row carries the function that checks its
 * value and stores it. parseCommandLine walks the arguments once, finds the row, fetches a value
 * if the row wants one and applies it; the first error ends the walk with exit code 2. Rules that
 * join several flags are checked only after the walk, so the order of the flags does not matter to
 * them.
 */
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>

namespace kvo {
namespace {

// At 50 steps a second this is 2,000,000 seconds, a little over 23 days.
constexpr int64_t MAX_STEPS = 100'000'000;
constexpr size_t MAX_ARG_BYTES = 4096;
constexpr size_t MAX_SERVERS = 64;

struct Flag {
  std::string_view name;
  std::string_view shortName;  // "-h", or empty
  std::string_view value;  // empty: takes no value
  std::string_view help;
  // Applies the value; returns an error text (without the flag name) or empty.
  std::function<std::string(std::string_view value, ParsedCommandLine& out)> apply;
};

// Accepts the text only if from_chars uses all of it, so "12x", " 12" and "+12" are refused, as is
// a number too large for 64 bits. A number outside lo to hi has been written to value by then, so
// value counts only when the returned text is empty.
std::string wholeNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) {
    return "'" + std::string(text.substr(0, 64)) + "' is not a whole number from " +
           std::to_string(lo) + " to " + std::to_string(hi);
  }
  return {};
}

std::string nonEmptyPath(std::string_view text, std::optional<std::filesystem::path>& target) {
  if (text.empty()) return "needs a file name";
  target = std::filesystem::path(std::string(text));
  return {};
}

std::string pngPath(std::string_view text, std::optional<std::filesystem::path>& target) {
  // Five characters is the least: one before the ending, so ".png" alone fails. The ending is
  // compared exactly, and "a.PNG" fails too.
  if (text.size() < 5 || text.substr(text.size() - 4) != ".png") {
    return "'" + std::string(text.substr(0, 64)) + "' must name a .png file";
  }
  return nonEmptyPath(text, target);
}

// A host name or an IPv4 address; with brackets an IPv6 address (hex digits, ':' and '.').
bool isHostName(std::string_view host, bool bracketed) {
  // The unsigned parameter keeps the ctype calls defined for bytes above 127. Empty text would
  // pass, so serverSpec refuses it first.
  auto allowed = [bracketed](unsigned char c) {
    if (bracketed) return std::isxdigit(c) != 0 || c == ':' || c == '.';
    return std::isalnum(c) != 0 || c == '.' || c == '-' || c == '_';
  };
  return std::all_of(host.begin(), host.end(), allowed);
}

// NAME:HOST:PORT; the host may be a bracketed IPv6 address.
std::string serverSpec(std::string_view text, ServerOption& out) {
  const std::string shown = "'" + std::string(text.substr(0, 64)) + "'";
  // The name ends at the first colon and the port starts after the last, which leaves an IPv6 host
  // its own colons. "Home:[::1]:14445" has these two at 4 and 10: name "Home", host "[::1]" and
  // then "::1" without its brackets, port 14445.
  const size_t firstColon = text.find(':');
  const size_t lastColon = text.rfind(':');
  if (firstColon == std::string_view::npos || firstColon == lastColon) {
    return shown + " is not NAME:HOST:PORT";
  }
  out.name = std::string(text.substr(0, firstColon));
  std::string_view host = text.substr(firstColon + 1, lastColon - firstColon - 1);
  const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) host = host.substr(1, host.size() - 2);
  out.host = std::string(host);
  if (out.name.empty() || out.host.empty()) return shown + " is not NAME:HOST:PORT";
  // For the name this is the only check on its characters; the host gets a stricter one below.
  for (unsigned char c : out.name + out.host) {
    if (c < 0x20 || c == 0x7F || c == ',') return shown + " contains a control character or comma";
  }
  // Without brackets a colon is refused here: "a:::1:80" yields the host "::1" and fails.
  if (!isHostName(host, bracketed)) {
    return shown + ": the host may hold only letters, digits, '.', '-' and '_' (or be a bracketed IPv6 address)";
  }
  int64_t port = 0;
  if (!wholeNumber(text.substr(lastColon + 1), 1, 65535, port).empty()) {
    return shown + ": the port must be a whole number from 1 to 65535";
  }
  out.port = static_cast<int>(port);
  return {};
}

// Built on the first call and shared from then on, in the order the help prints. The --help row
// calls usageText, which calls flags again; that works because it runs only when applied, after
// the table is complete.
const std::vector<Flag>& flags() {
  static const std::vector<Flag> table = {
      {"--headless", "", "", "no window: render offscreen (screenshots work anywhere)",
       [](std::string_view, ParsedCommandLine& p) { p.options.headless = true; return std::string(); }},
      {"--virtual-time", "", "", "headless, with game time moving one frame per frame and no waiting (fast, repeatable)",
       [](std::string_view, ParsedCommandLine& p) {
         p.options.headless = p.options.virtualTime = true;
         return std::string();
       }},
      {"--data-dir", "", "DIR", "where records and preferences live (default $KOVARA_DATA_DIR, then $XDG_DATA_HOME/kovara)",
       [](std::string_view v, ParsedCommandLine& p) {
         if (v.empty()) return std::string("needs a directory");
         p.options.dataDir = std::string(v);
         return std::string();
       }},
      {"--steps", "", "N", "quit after N fixed steps (50 a second)",
       [](std::string_view v, ParsedCommandLine& p) { return wholeNumber(v, 1, MAX_STEPS, p.options.steps); }},
      {"--screenshot", "", "FILE.png", "write the front variant's last frame when the run ends",
       [](std::string_view v, ParsedCommandLine& p) { return pngPath(v, p.options.screenshot); }},
      {"--input-script", "", "FILE", "play timed taps, drags, keys, text and tab switches (see README)",
       [](std::string_view v, ParsedCommandLine& p) { return nonEmptyPath(v, p.options.inputScript); }},
      {"--dump-state", "", "FILE", "write the client's state as JSON at exit",
       [](std::string_view v, ParsedCommandLine& p) { return nonEmptyPath(v, p.options.dumpState); }},
      {"--server", "", "NAME:HOST:PORT", "use this server instead of the built-in list (repeatable)",
       [](std::string_view v, ParsedCommandLine& p) {
         // Counted before the text is read: 64 servers are taken and the 65th is refused, even if
         // well formed.
         if (p.options.servers.size() >= MAX_SERVERS) return std::string("given too many times");
         ServerOption server;
         std::string error = serverSpec(v, server);
         if (error.empty()) p.options.servers.push_back(std::move(server));
         return error;
       }},
      {"--proto", "", "tcp|wss", "network transport: plain TCP or WebSocket",
       [](std::string_view v, ParsedCommandLine& p) {
         if (v != "tcp" && v != "wss") return "'" + std::string(v.substr(0, 64)) + "' is not tcp or wss";
         p.options.proto = std::string(v);
         return std::string();
       }},
      {"--ws-port", "", "PORT", "WebSocket port on the server's host (default 14447)",
       [](std::string_view v, ParsedCommandLine& p) {
         int64_t port = 0;
         std::string error = wholeNumber(v, 1, 65535, port);
         if (error.empty()) p.options.wsPort = static_cast<int>(port);
         return error;
       }},
      {"--tls", "", "", "WebSocket over TLS (wss://), the certificate checked; remembered for later starts",
       [](std::string_view, ParsedCommandLine& p) { p.options.tls = true; return std::string(); }},
      {"--no-tls", "", "", "WebSocket without TLS (ws://, not encrypted); remembered for later starts",
       [](std::string_view, ParsedCommandLine& p) { p.options.tls = false; return std::string(); }},
      {"--touch", "", "", "play as a touch device does (on-screen stick and buttons, with the mouse); remembered",
       [](std::string_view, ParsedCommandLine& p) { p.options.touch = true; return std::string(); }},
      {"--no-touch", "", "", "play with the keyboard's layout again; remembered",
       [](std::string_view, ParsedCommandLine& p) { p.options.touch = false; return std::string(); }},
      {"--local-server", "", "", "start the local game server on loopback and play against it",
       [](std::string_view, ParsedCommandLine& p) { p.options.localServer = true; return std::string(); }},
      {"--record", "", "FILE", "record every message of the front variant's sessions to FILE (secrets hidden)",
       [](std::string_view v, ParsedCommandLine& p) { return nonEmptyPath(v, p.options.record); }},
      {"--record-all", "", "", "with --record: record both variants",
       [](std::string_view, ParsedCommandLine& p) { p.options.recordAll = true; return std::string(); }},
      {"--replay", "", "FILE", "play a recording back without a server and report where the client's requests differ",
       [](std::string_view v, ParsedCommandLine& p) { return nonEmptyPath(v, p.options.replay); }},
      {"--log-level", "", "LEVEL", "error, warn, info (default) or debug",
       [](std::string_view v, ParsedCommandLine& p) {
         if (parseLogLevel(v, p.options.logLevel)) return std::string();
         return "'" + std::string(v.substr(0, 64)) + "' is not error, warn, info or debug";
       }},
      {"--help", "-h", "", "show this help",
       [](std::string_view, ParsedCommandLine& p) {
         // Exit code 0 makes parseCommandLine return at once, so later arguments are not looked at
         // and conflicts is not asked.
         p.exitCode = 0;
         p.message = usageText();
         return std::string();
       }},
      {"--version", "", "", "show the version",
       [](std::string_view, ParsedCommandLine& p) {
         p.exitCode = 0;
         p.message = std::string("kovara ") + KVO_VERSION + "\n";
         return std::string();
       }},
  };
  return table;
}

// weakly_canonical resolves links and dots even when the file does not exist yet, as a recording
// to be written may not. If it fails for either path, both are compared by their text with dots
// folded.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  if (ea || eb) return a.lexically_normal() == b.lexically_normal();
  return ca == cb;
}

// Flags that make no sense together; empty when the combination is fine.
std::string conflicts(const AppOptions& o) {
  // Stands before the replay test, as it holds with or without a replay; the rest concern replay
  // only.
  if (o.recordAll && !o.record) return "--record-all needs --record FILE";
  if (!o.replay) return {};
  if (o.localServer) return "--replay plays without a server: leave out --local-server";
  if (!o.servers.empty()) return "--replay plays without a server: leave out --server";
  if (o.record && samePath(*o.record, *o.replay)) {
    return "--record would overwrite the recording --replay plays";
  }
  return {};
}

// Keeps control characters of a mistyped argument off the terminal and the message short; bytes
// above 0x7F pass, so UTF-8 text survives up to the cut at 64 bytes.
std::string printable(std::string_view arg) {
  std::string out;
  for (unsigned char c : arg.substr(0, 64)) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  return out;
}

}  // namespace

std::string usageText() {
  std::string text = "usage: kovara [FLAGS]\n";
  for (const Flag& f : flags()) {
    std::string left = "  ";
    if (!f.shortName.empty()) left += std::string(f.shortName) + ", ";
    left += std::string(f.name);
    if (!f.value.empty()) left += " " + std::string(f.value);
    // Help starts after 30 characters. "  --steps N" is 11 long and gets 19 spaces; a left part of
    // 30 or more puts its help on the next line.
    if (left.size() < 30) left.resize(30, ' ');
    else left += "\n" + std::string(30, ' ');
    text += left + std::string(f.help) + "\n";
  }
  return text;
}

// A repeated flag overwrites its earlier value, except --server, which adds to a list.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args) {
  ParsedCommandLine out;
  auto bad = [&](std::string message) {
    out.exitCode = 2;
    out.message = "kovara: " + message + "\n";
    return out;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg.size() > MAX_ARG_BYTES) return bad("argument longer than 4096 bytes");
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Split at the first '=', so "--record=a=b" gives the value "a=b". Only names with two dashes
    // are split: "-h=1" stays whole and is unknown.
    if (const size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags()) {
      if (f.name == name || (!f.shortName.empty() && f.shortName == name)) flag = &f;
    }
    if (!flag) {
      if (arg.substr(0, 1) != "-") return bad("unexpected argument '" + printable(arg) + "' (see --help)");
      return bad("unknown flag '" + printable(name) + "' (see --help)");
    }
    std::string_view value;
    if (flag->value.empty()) {
      if (inlineValue) return bad(std::string(flag->name) + " takes no value");
    } else if (inlineValue) {
      // An empty inline value, as in "--steps=", counts as given and goes to apply, which refuses
      // it; the next argument is not taken.
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like and steps over it, so the loop does not
      // read it as a flag.
      value = args[++i];
      if (value.size() > MAX_ARG_BYTES) return bad("argument longer than 4096 bytes");
    } else {
      return bad(std::string(flag->name) + " needs a value " + std::string(flag->value));
    }
    if (std::string error = flag->apply(value, out); !error.empty()) {
      return bad(std::string(flag->name) + ": " + error);
    }
    if (out.exitCode == 0) return out;  // --help / --version
  }
  if (std::string error = conflicts(out.options); !error.empty()) return bad(error);
  return out;
}

}  // namespace kvo

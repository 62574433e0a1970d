/*
 * Turns the program's arguments into a filled configuration and prints the matching help. A single
 * table drives both: each entry carries its name, its help line and a function that checks the
 * value and stores it, so a new entry reaches the parser and the usage text together. Parsing
 * walks the arguments once, hands each value to its entry and stops at the first refusal with a
 * message. Rules that span two flags are checked after the walk, which lets the flags come in any
 * order.
 */
#include "CommandLine.h"

#include "voice/murmur/VoiceServerUrl.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

namespace kvo::server {

namespace {

struct Flag {
  const char* name;
  const char* arg;  // nullptr: the flag takes no value
  const char* help;
  // Returns false to refuse the value, which the parser reports as an error. A flag without an
  // argument gets an empty string here.
  std::function<bool(ServerConfig&, const std::string&)> apply;
};

// The whole text must be a decimal number from lo to hi: "80x" fails because parsing stops before
// the end, and empty text or a leading "+" or space fails too. On failure out keeps its old value,
// so a default survives.
bool toInt(const std::string& text, int lo, int hi, int& out) {
  int v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Builds the apply function for one port field. The member pointer is captured, not a config, so
// the shared table works on whichever config is being parsed. The range starts at -1 because that
// value switches an endpoint off.
auto port(int ServerConfig::*field) {
  return [field](ServerConfig& c, const std::string& v) { return toInt(v, -1, 65535, c.*field); };
}

// Whole seconds from lo to a day, kept in milliseconds.
auto secondsAsMs(int64_t ServerConfig::*field, int lo) {
  return [field, lo](ServerConfig& c, const std::string& v) {
    int seconds = 0;
    if (!toInt(v, lo, 86400, seconds)) return false;
    // Widened to 64 bits before multiplying; "90" is stored as 90000.
    c.*field = int64_t{seconds} * 1000;
    return true;
  };
}

// HOST:PORT or a whole voice+tls:// address (with a pinned certificate).
bool voiceServerFrom(ServerConfig& c, const std::string& v) {
  // rfind with position 0 looks at the start only, so this is a prefix test; a bare HOST:PORT gets
  // the scheme put in front.
  const std::string url = v.rfind("voice+tls://", 0) == 0 ? v : "voice+tls://" + v;
  // Parsing serves as a check here; the config keeps the address as text.
  if (!murmur::parseVoiceServerUrl(url)) return false;
  c.voiceServer = url;
  return true;
}

// The password file's first line; the password itself is never on the command line.
bool voicePasswordFrom(ServerConfig& c, const std::string& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // A first line of nothing but spaces is refused like a missing file.
  if (line.empty()) return false;
  c.voiceAdminPassword = line;
  return true;
}

const std::vector<Flag>& flags() {
  // Built on the first call and kept for the life of the program, so references and pointers to
  // its entries stay valid.
  static const std::vector<Flag> table = {
      {"--tcp-port", "N", "TCP game endpoint (default 14445; 0 = any free port, -1 = off)", port(&ServerConfig::tcpPort)},
      {"--ws-port", "N", "WebSocket endpoint (default 14447; 0 = any free port, -1 = off)", port(&ServerConfig::wsPort)},
      {"--ws-path", "PATH", "WebSocket path (default /)",
       [](ServerConfig& c, const std::string& v) { return !v.empty() && v[0] == '/' && (c.wsPath = v, true); }},
      {"--download-port", "N", "second-session endpoint, announced in the key message (default off)",
       port(&ServerConfig::downloadPort)},
      {"--bind", "ADDR", "IPv4 address to listen on (default 127.0.0.1: this machine only; 0.0.0.0: every interface)",
       [](ServerConfig& c, const std::string& v) { return !v.empty() && (c.bindAddress = v, true); }},
      {"--public-host", "HOST", "address announced to clients (default 127.0.0.1)",
       [](ServerConfig& c, const std::string& v) { return !v.empty() && (c.publicHost = v, true); }},
      {"--tls-cert", "FILE", "TLS certificate chain (PEM) for the WebSocket endpoint",
       [](ServerConfig& c, const std::string& v) { return !v.empty() && (c.tlsCert = v, true); }},
      {"--tls-key", "FILE", "TLS private key (PEM)",
       [](ServerConfig& c, const std::string& v) { return !v.empty() && (c.tlsKey = v, true); }},
      {"--tls-self-signed", nullptr, "generate a certificate and key into DATA_DIR/tls and use them",
       [](ServerConfig& c, const std::string&) { return c.tlsSelfSigned = true; }},
      {"--data-dir", "DIR", "where accounts.db lives (default ./kovara-server-data)",
       [](ServerConfig& c, const std::string& v) { return !v.empty() && (c.dataDir = v, true); }},
      {"--login-queue", "SECONDS", "make every login wait this long first (default 0)",
       [](ServerConfig& c, const std::string& v) { return toInt(v, 0, 3600, c.loginQueueSeconds); }},
      {"--log-level", "LEVEL", "error, warn, info (default) or debug",
       [](ServerConfig& c, const std::string& v) { return parseLogLevel(v, c.logLevel); }},
      {"--voice-server", "HOST:PORT", "voice rooms on this murmurd (or voice+tls://HOST:PORT#sha256=HEX to pin its certificate)",
       voiceServerFrom},
      {"--voice-admin-password", "FILE", "file whose first line is the voice server's SuperUser password",
       voicePasswordFrom},
      {"--antibot-every", "MINUTES", "ask every character on a map the anti-bot question this often (default 0: never)",
       [](ServerConfig& c, const std::string& v) { return toInt(v, 0, 7 * 24 * 60, c.antiBotEveryMinutes); }},
      {"--antibot-now", nullptr, "ask the anti-bot question as soon as a character is on its map (tests)",
       [](ServerConfig& c, const std::string&) { return c.antiBotNow = true; }},
      {"--boss-first", "SECONDS", "bosses first appear this long after the start (default: each boss's own time)",
       secondsAsMs(&ServerConfig::bossFirstMs, 0)},
      {"--boss-respawn", "SECONDS", "a beaten boss comes back after this long (default: each boss's own time)",
       secondsAsMs(&ServerConfig::bossRespawnMs, 1)},
      {"--idle-timeout", "SECONDS", "drop a client silent this long (default 60)",
       [](ServerConfig& c, const std::string& v) {
         int s = 0;
         return toInt(v, 1, 86400, s) && (c.idleTimeoutMs = s * 1000LL, true);
       }},
      {"--max-connections", "N", "client connections at most (default 4096)",
       [](ServerConfig& c, const std::string& v) {
         int n = 0;
         return toInt(v, 1, 1 << 20, n) && (c.maxConnections = static_cast<size_t>(n), true);
       }},
      {"--send-interval", "MS", "least time between two writes to a busy client; answers go at once (default 20)",
       [](ServerConfig& c, const std::string& v) {
         int ms = 0;
         // The comma expression yields true whatever was stored; testing the assignment itself
         // would refuse 0, which is a legal interval here.
         return toInt(v, 0, 1000, ms) && (c.sendIntervalMs = ms, true);
       }},
  };
  return table;
}

}  // namespace

std::string usageText() {
  std::string out = "usage: kovara-server [FLAGS]\nThe local game server of Kovara Online.\n\n";
  for (const auto& f : flags()) {
    std::string left = std::string("  ") + f.name + (f.arg ? std::string(" ") + f.arg : std::string());
    // Pads the left column to 28 characters, or to one space past a longer entry:
    // "--voice-admin-password FILE" with its indent takes 29, so its help starts after 30.
    left.resize(std::max<size_t>(left.size() + 1, 28), ' ');
    out += left + f.help + "\n";
  }
  // These two are handled by the parser itself, not the table, so their lines are written out
  // here.
  out += "  --version                 the version\n";
  out += "  -h, --help                this text\n\nSIGINT or SIGTERM stop the server; the accounts are saved first\n"
         "(exit status 1 when something could not be saved).\n";
  return out;
}

std::string versionText() { return std::string("kovara-server ") + KVO_VERSION + "\n"; }

// On an error the returned config holds what earlier flags set, so look at error before using it.
// Help and version do not end the walk: a bad flag after them is still reported. A flag given
// twice keeps its last value.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.help = true;
      continue;
    }
    if (arg == "--version") {
      result.version = true;
      continue;
    }
    const Flag* flag = nullptr;
    for (const auto& f : flags())
      if (arg == f.name) flag = &f;
    if (!flag) {
      result.error = "unknown flag " + arg;
      return result;
    }
    std::string value;
    if (flag->arg) {
      if (i + 1 >= args.size()) {
        result.error = arg + " needs " + flag->arg;
        return result;
      }
      // The next argument is taken whatever it looks like, which is what lets "--tcp-port -1"
      // work.
      value = args[++i];
    }
    if (!flag->apply(result.config, value)) {
      result.error = "bad value for " + arg + ": " + value;
      return result;
    }
  }
  if (!result.config.tlsCert.empty() && result.config.tlsKey.empty()) result.error = "--tls-cert needs --tls-key";
  if (!result.config.voiceServer.empty() && result.config.voiceAdminPassword.empty()) {
    result.error = "--voice-server needs --voice-admin-password";
  }
  return result;
}

}  // namespace kvo::server

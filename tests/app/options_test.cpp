// The kovara command line: good flags fill the options, bad ones name the flag and exit 2.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace kvo {
namespace {

// The arguments are views and leave out the program name, so the strings behind them must live at
// least as long as the call; literals and named strings do.
ParsedCommandLine parse(std::vector<std::string_view> args) { return parseCommandLine(args); }

TEST(OptionsTest, EveryFlagFillsItsOption) {
  // Values come both as the next argument and after "=", and --server is given three times, so
  // this one line covers both spellings as well as a flag that adds to a list instead of replacing
  // its value.
  auto p = parse({"--headless", "--data-dir", "/tmp/d", "--steps=300", "--screenshot", "s.png",
                  "--input-script", "in.txt", "--dump-state", "state.json", "--server",
                  "mini:127.0.0.1:14445", "--server=v6:[::1]:80", "--server", "Máy chủ nhà:game-1.example_x:14445",
                  "--proto", "wss", "--local-server", "--log-level", "debug", "--ws-port", "443", "--tls"});
  // An exit code of -1 means that the program should go on and run; 0 and 2 ask it to print the
  // message and stop.
  ASSERT_EQ(p.exitCode, -1) << p.message;
  const AppOptions& o = p.options;
  EXPECT_TRUE(o.headless);
  // --headless leaves virtual time off. The implication runs the other way only, as the
  // --virtual-time check further down shows.
  EXPECT_FALSE(o.virtualTime);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.steps, 300);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.inputScript, "in.txt");
  EXPECT_EQ(o.dumpState, "state.json");
  // Fatal on purpose of the indexing below: with fewer than three entries, servers[2] would read
  // past the end.
  ASSERT_EQ(o.servers.size(), 3u);
  EXPECT_EQ(o.servers[0].name, "mini");
  EXPECT_EQ(o.servers[0].host, "127.0.0.1");
  EXPECT_EQ(o.servers[0].port, 14445);
  // Square brackets let a host contain colons: "v6:[::1]:80" splits into the name v6, the host ::1
  // and the port 80, and the brackets are not kept.
  EXPECT_EQ(o.servers[1].host, "::1");
  // A server's name may hold spaces and accented letters, while the host is limited to a narrow
  // character set; the table of bad lines has the refusals.
  EXPECT_EQ(o.servers[2].name, "Máy chủ nhà");
  EXPECT_EQ(o.servers[2].host, "game-1.example_x");
  EXPECT_EQ(o.proto, "wss");
  EXPECT_TRUE(o.localServer);
  EXPECT_EQ(o.logLevel, LogLevel::Debug);
  EXPECT_EQ(parse({}).options.logLevel, LogLevel::Info);
  EXPECT_EQ(o.wsPort, 443);
  // tls is an optional, so this comparison fails for an empty value as well as for false.
  EXPECT_EQ(o.tls, true);
  EXPECT_EQ(parse({"--tls", "--no-tls"}).options.tls, false) << "the last one counts";
  EXPECT_FALSE(parse({}).options.tls.has_value()) << "neither: the stored switch stays";

  auto rec = parse({"--record", "a.kvorec", "--record-all"});
  ASSERT_EQ(rec.exitCode, -1) << rec.message;
  EXPECT_EQ(rec.options.record, "a.kvorec");
  EXPECT_TRUE(rec.options.recordAll);
  // Replaying and recording may be combined while the two paths name different files; the same
  // file under both flags is refused in the table of bad lines.
  auto replay = parse({"--replay", "a.kvorec", "--record", "b.kvorec", "--proto", "tcp"});
  ASSERT_EQ(replay.exitCode, -1) << replay.message;
  EXPECT_EQ(replay.options.replay, "a.kvorec");

  auto v = parse({"--virtual-time"});
  // --virtual-time alone turns headless on too.
  EXPECT_TRUE(v.options.headless && v.options.virtualTime);
  EXPECT_EQ(parse({}).exitCode, -1);
}

TEST(OptionsTest, HelpAndVersionExitZeroWithTheirText) {
  for (std::string_view flag : {"--help", "-h"}) {
    // The unknown flag after the help flag is not reported, because parsing ends at the help flag.
    // Arguments count in order: the pair "-x", "-h" in the next table gives the error instead.
    auto help = parse({flag, "--bogus"});
    EXPECT_EQ(help.exitCode, 0) << flag;
    EXPECT_NE(help.message.find("--input-script FILE"), std::string::npos);
    EXPECT_NE(help.message.find("--local-server"), std::string::npos);
    EXPECT_NE(help.message.find("-h, --help"), std::string::npos);
    EXPECT_NE(help.message.find("--log-level LEVEL"), std::string::npos);
  }
  auto version = parse({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.message, std::string("kovara ") + KVO_VERSION + "\n");
}

TEST(OptionsTest, BadCommandLinesNameTheFlagAndExitTwo) {
  // Each expected text is only the start of the message, so a row can stop before wording it does
  // not care about. The --steps rows cover zero, a negative number, trailing letters and a number
  // too large to hold. An escape byte in a flag is shown as "?", so it cannot steer the terminal.
  // The last row spells one path in two ways, "d/a" and "d/../d/a", which must count as the same
  // file.
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--bogus"}, "kovara: unknown flag '--bogus'"},
      {{"--bogus=1"}, "kovara: unknown flag '--bogus'"},
      {{"-x"}, "kovara: unknown flag '-x'"},
      {{"play"}, "kovara: unexpected argument 'play'"},
      {{"--steps"}, "kovara: --steps needs a value N"},
      {{"--steps", "abc"}, "kovara: --steps: 'abc' is not a whole number"},
      {{"--steps", "0"}, "kovara: --steps: '0' is not a whole number"},
      {{"--steps", "-5"}, "kovara: --steps: '-5' is not"},
      {{"--steps", "12x"}, "kovara: --steps: '12x'"},
      {{"--steps", "999999999999999999999"}, "kovara: --steps:"},
      {{"--headless=yes"}, "kovara: --headless takes no value"},
      {{"--screenshot", "shot.jpg"}, "kovara: --screenshot: 'shot.jpg' must name a .png file"},
      {{"--data-dir", ""}, "kovara: --data-dir: needs a directory"},
      {{"--dump-state="}, "kovara: --dump-state: needs a file name"},
      {{"--proto", "udp"}, "kovara: --proto: 'udp' is not tcp or wss"},
      {{"--ws-port", "0"}, "kovara: --ws-port: '0' is not a whole number from 1 to 65535"},
      {{"--tls=1"}, "kovara: --tls takes no value"},
      {{"--server", "nohostport"}, "kovara: --server: 'nohostport' is not NAME:HOST:PORT"},
      {{"--server", "a:b:0"}, "kovara: --server: 'a:b:0': the port must be"},
      {{"--server", "a:b:70000"}, "kovara: --server: 'a:b:70000': the port must be"},
      {{"--server", ":b:80"}, "kovara: --server: ':b:80' is not NAME:HOST:PORT"},
      {{"--server", "a::80"}, "kovara: --server: 'a::80' is not NAME:HOST:PORT"},
      {{"--server", "a,b:h:80"}, "kovara: --server: 'a,b:h:80' contains"},
      {{"--server", "a:my host:80"}, "kovara: --server: 'a:my host:80': the host may hold only"},
      {{"--server", "a: 127.0.0.1:80"}, "kovara: --server: 'a: 127.0.0.1:80': the host may hold only"},
      {{"--server", "a:h/x:80"}, "kovara: --server: 'a:h/x:80': the host may hold only"},
      {{"--server", "a:[::1 ]:80"}, "kovara: --server: 'a:[::1 ]:80': the host may hold only"},
      {{"--log-level", "loud"}, "kovara: --log-level: 'loud' is not error, warn, info or debug"},
      {{"-x", "-h"}, "kovara: unknown flag '-x'"},
      {{"--steps", "10", "--steps"}, "kovara: --steps needs a value"},
      {{"--bad\x1b[31m"}, "kovara: unknown flag '--bad?[31m'"},
      {{"--record-all"}, "kovara: --record-all needs --record FILE"},
      {{"--record", ""}, "kovara: --record: needs a file name"},
      {{"--replay", "a", "--local-server"}, "kovara: --replay plays without a server: leave out --local-server"},
      {{"--replay", "a", "--server", "x:h:1"}, "kovara: --replay plays without a server: leave out --server"},
      {{"--replay", "d/a", "--record", "d/../d/a"}, "kovara: --record would overwrite the recording"},
  };
  for (const auto& [args, expected] : cases) {
    auto p = parse(args);
    EXPECT_EQ(p.exitCode, 2) << expected;
    // rfind with position 0 can match only at the very start, so the result is 0 when the message
    // begins with the expected text and npos otherwise, even if the text appears later.
    EXPECT_EQ(p.message.rfind(expected, 0), 0u) << "got: " << p.message;
  }
  // An overlong path is refused while parsing, before anything touches the disk. Only the exit
  // code is checked here, so the wording stays free.
  const std::string huge(5000, 'a');
  EXPECT_EQ(parse({"--data-dir", huge}).exitCode, 2);
}

}  // namespace
}  // namespace kvo

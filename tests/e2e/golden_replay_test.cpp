// The golden recordings (tests/data/golden.txt) replay without a difference: a change in
// what the client sends shows here as the request, the record and the payload offset that
// differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace kvo::test {
namespace {

namespace fs = std::filesystem;

// One usable line of golden.txt. The name selects the .kvorec file and labels the dump and output
// files, script is a path relative to the source dir, and map is the id the replay must end on.
struct Golden {
  std::string name, script;
  int steps = 0, map = -1;
};

std::vector<Golden> goldens(const fs::path& source) {
  std::ifstream in(source / "tests/data/golden.txt");
  std::vector<Golden> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Golden g;
    fields >> g.name >> g.script >> g.steps >> g.map;
    // The stream fails when a field is missing or a number does not parse, so "a b 100", with no
    // map, is dropped.
    if (fields) out.push_back(g);
  }
  return out;
}

// kovara's own lines of a run's output (the replay's findings), without the game's log.
std::string replayLines(const fs::path& output) {
  std::ifstream in(output);
  std::string line, out;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    if (line.rfind("kovara", 0) == 0) out += line + "\n";
  }
  return out;
}

TEST(GoldenReplay, EveryGoldenRecordingReplaysWithoutADifference) {
  const fs::path source = std::getenv("KVO_SOURCE_DIR"), build = std::getenv("KVO_BUILD_DIR");
  // mkdtemp overwrites the X's in place, so the string must be writable and holds the real path
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "kvo-golden-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const auto all = goldens(source);
  // An unopened golden.txt also gives an empty list, and the loop would then pass without
  // replaying anything.
  ASSERT_FALSE(all.empty());
  for (const Golden& g : all) {
    SCOPED_TRACE(g.name);
    const fs::path dump = dir / (g.name + ".json"), out = dir / (g.name + ".txt");
    const std::string command = (build / "src/app/kovara").string() + " --headless --virtual-time --steps " +
                                std::to_string(g.steps) + " --input-script " + (source / g.script).string() +
                                " --replay " + (source / "tests/data" / (g.name + ".kvorec")).string() +
                                " --dump-state " + dump.string() + " > " + out.string() + " 2>&1";
    // std::system returns a wait status, not the exit code: on Linux, exit code 1 arrives as 256.
    const int code = WEXITSTATUS(std::system(command.c_str()));
    EXPECT_EQ(code, 0) << "replaying tests/data/" << g.name << ".kvorec:\n"
                       << replayLines(out)
                       << "If the client is meant to send this now, record the golden sessions again: ./dev.sh golden";
    // Without a dump there is no state to parse; the remaining recordings still run.
    if (!fs::exists(dump)) continue;
    const auto state = nlohmann::json::parse(std::ifstream(dump));
    EXPECT_TRUE(state["replay"]["finished"].get<bool>()) << state["replay"].dump(1);
    EXPECT_EQ(state["variants"][0]["screen"], "GameScr");
    EXPECT_EQ(state["variants"][0]["map"]["id"], g.map);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kvo::test

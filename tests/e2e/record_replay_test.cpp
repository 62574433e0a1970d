// kovara --record and --replay as a user runs them: a recorded headless demo replays to the
// same place with no server, kovara-dump reads it, an altered server message shows as the
// difference it causes, and a damaged or foreign recording is refused with where and why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "wire/record/Recording.h"

namespace kvo::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string output;
  nlohmann::json state;  // the dump, when asked for
};

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class RecordReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "kvo-replay-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    recorded = run("--local-server --data-dir " + (dir / "rec-data").string() + " --input-script " + script().string() +
                       " --record " + demo().string(),
                   "recorded");
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  static fs::path build() { return std::getenv("KVO_BUILD_DIR"); }
  static fs::path script() { return fs::path(std::getenv("KVO_SOURCE_DIR")) / "assets/demo/new-player.script"; }
  static fs::path demo() { return dir / "demo.kvorec"; }

  // kovara headless in virtual time for the demo's 800 steps, with `flags`.
  static RunResult run(const std::string& flags, const std::string& name) {
    const fs::path dump = dir / (name + ".json"), out = dir / (name + ".txt");
    const std::string command = (build() / "src/app/kovara").string() +
                                " --headless --virtual-time --steps 800 " + flags + " --dump-state " + dump.string() +
                                " > " + out.string() + " 2>&1";
    RunResult r;
    r.code = WEXITSTATUS(std::system(command.c_str()));
    r.output = readText(out);
    if (fs::exists(dump)) r.state = nlohmann::json::parse(std::ifstream(dump));
    return r;
  }
  static RunResult replay(const fs::path& recording, const std::string& name) {
    return run("--input-script " + script().string() + " --replay " + recording.string(), name);
  }
  static RunResult dumpTool(const fs::path& recording) {
    const fs::path out = dir / "dump.txt";
    const std::string command = (build() / "tools/dump/kovara-dump").string() + " " + recording.string() + " > " +
                                out.string() + " 2>&1";
    RunResult r;
    r.code = WEXITSTATUS(std::system(command.c_str()));
    r.output = readText(out);
    return r;
  }
  // The demo's recording with `change` applied to its records, sealed again.
  static fs::path altered(const std::string& name, const std::function<void(record::Recording&)>& change) {
    record::Recording recording = record::parseRecording(record::readRecordingFile(demo()));
    change(recording);
    std::vector<uint8_t> bytes = record::encodeHeader(recording.header);
    for (const record::Record& r : recording.records) {
      const auto encoded = record::encodeRecord(r);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    const fs::path file = dir / (name + ".kvorec");
    writeBytes(file, bytes);
    return file;
  }

  static inline fs::path dir;
  static inline RunResult recorded;
};

TEST_F(RecordReplay, AReplayReachesTheScreenMapAndPositionOfTheRecordedRun) {
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  const RunResult replayed = replay(demo(), "replayed");
  ASSERT_EQ(replayed.code, 0) << replayed.output;
  const auto& before = recorded.state["variants"][0];
  const auto& after = replayed.state["variants"][0];
  EXPECT_EQ(before["screen"], "GameScr");
  EXPECT_EQ(after["screen"], before["screen"]);
  EXPECT_EQ(after["map"], before["map"]);
  EXPECT_EQ(after["me"]["name"], before["me"]["name"]);
  EXPECT_EQ(after["me"]["x"], before["me"]["x"]);
  EXPECT_EQ(after["me"]["y"], before["me"]["y"]);
  const auto& report = replayed.state["replay"];
  EXPECT_TRUE(report["finished"].get<bool>()) << report.dump(1);
  EXPECT_GT(report["matched"].get<int>(), 10);
  EXPECT_EQ(report["differences"].size(), 0u) << report.dump(1);
  EXPECT_NE(replayed.output.find("requests: " + std::to_string(report["matched"].get<int>()) +
                                 " matched, 0 differed, 0 not sent, 0 not in the recording"),
            std::string::npos)
      << replayed.output;
}

// Names come from the commands header, payloads with a message struct are decoded.
TEST_F(RecordReplay, TheDumpShowsOneRecordALine) {
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  const RunResult dumped = dumpTool(demo());
  ASSERT_EQ(dumped.code, 0) << dumped.output;
  std::istringstream lines(dumped.output);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("kovara recording: client " KVO_VERSION ", format 1, long* as 8 bytes, tab 1", 0), 0u) << line;
  size_t count = 0;
  bool clientType = false, mapEntry = false, hidden = false;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.rfind("#" + std::to_string(count) + " ", 0), 0u) << line;
    clientType |= line.find("tab 1 main   > -29/2 CLIENT_TYPE  [") != std::string::npos;
    mapEntry |= line.find("tab 1 main   < -24 MAP_ENTRY  map=21 name=\"Nhà của Mây\" zone=0 me.x=") != std::string::npos;
    hidden |= line.find("> -29/0 LOGIN  user=\"<redacted>\" pass=\"\"") != std::string::npos &&
              line.find("(secrets hidden)") != std::string::npos;
  }
  EXPECT_EQ(count, recorded.state["recording"]["records"].get<size_t>());
  EXPECT_TRUE(clientType && mapEntry && hidden) << dumped.output;
}

// The character list names the character the client enters with: a different id in it
// comes back in the client's request to enter.
TEST_F(RecordReplay, AnAlteredServerMessageShowsAsTheDifferenceItCauses) {
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  size_t enterRecord = 0, enterOffset = 0;
  const fs::path file = altered("altered", [&](record::Recording& r) {
    for (size_t i = 0; i < r.records.size(); ++i) {
      record::Record& rec = r.records[i];
      if (rec.event == record::Event::ToClient && rec.command == 0) rec.payload[4] = 2;  // playerID 1 -> 2
      if (rec.event == record::Event::ToServer && rec.command == -38) {
        enterRecord = i + 1;
        enterOffset = rec.offset;
      }
    }
  });
  ASSERT_GT(enterRecord, 0u);
  const RunResult replayed = replay(file, "altered");
  EXPECT_EQ(replayed.code, 3) << replayed.output;
  const std::string expected = "kovara: replay: tab 1 main: -38 differs from record " + std::to_string(enterRecord) +
                               " (byte " + std::to_string(enterOffset) +
                               ") at payload offset 3: recorded 0x01, sent 0x02";
  EXPECT_NE(replayed.output.find(expected), std::string::npos) << replayed.output;
  const auto& report = replayed.state["replay"];
  EXPECT_EQ(report["differed"], 1);
  EXPECT_TRUE(report["finished"].get<bool>()) << "the replay went on to the end";
  EXPECT_EQ(replayed.state["variants"][0]["screen"], "GameScr");
}

TEST_F(RecordReplay, DamagedOrForeignRecordingsAreRefusedWithWhereAndWhy) {
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  const std::vector<uint8_t> good = record::readRecordingFile(demo());
  const record::Recording parsed = record::parseRecording(good);
  const size_t tenth = parsed.records[9].offset;
  const struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string message;
  } cases[] = {
      {"truncated", [&](auto& b) { b.resize(tenth + 7); },
       ": record 10 at byte " + std::to_string(tenth) + ": cut short (7 bytes left)"},
      {"corrupted", [&](auto& b) { b[tenth + 2] ^= 0x40; },
       ": record 10 at byte " + std::to_string(tenth) + ": damaged (checksum mismatch)"},
      {"not-a-recording", [&](auto& b) { b.assign({'P', 'N', 'G', 0}); }, ": not a kovara session recording"},
      {"older", [&](auto& b) {
         record::Header header = parsed.header;
         header.clientVersion = "0.0.1";
         const auto head = record::encodeHeader(header);
         b.erase(b.begin(), b.begin() + static_cast<long>(record::encodeHeader(parsed.header).size()));
         b.insert(b.begin(), head.begin(), head.end());
       },
       " was recorded by kovara 0.0.1; this is kovara " KVO_VERSION ": record it again with this version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    const fs::path file = dir / (std::string(c.name) + ".kvorec");
    writeBytes(file, bytes);
    const RunResult replayed = replay(file, c.name);
    EXPECT_EQ(replayed.code, 1) << replayed.output;
    EXPECT_NE(replayed.output.find("kovara: " + file.string() + c.message), std::string::npos) << replayed.output;
  }
  // The dump prints what comes before the damage, then where it is.
  const RunResult dumped = dumpTool(dir / "truncated.kvorec");
  EXPECT_EQ(dumped.code, 1);
  EXPECT_NE(dumped.output.find("\n#9 "), std::string::npos) << dumped.output;
  EXPECT_EQ(dumped.output.find("\n#10 "), std::string::npos) << dumped.output;
  EXPECT_NE(dumped.output.find("record 10 at byte " + std::to_string(tenth) + ": cut short"), std::string::npos);
}

// The variant switch at step 300 starts variant 2, which logs in on its own.
TEST_F(RecordReplay, RecordAllTakesBothVariants) {
  const fs::path twoTabs = dir / "two-tabs.script";
  std::ofstream(twoTabs) << "60 tap 217 243\n300 tab 2\n";
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    const fs::path file = dir / (all ? "all.kvorec" : "front.kvorec");
    const RunResult r = run("--local-server --steps 500 --data-dir " + (dir / (all ? "all-data" : "front-data")).string() +
                          " --input-script " + twoTabs.string() + " --record " + file.string() +
                          (all ? " --record-all" : ""),
                      all ? "all" : "front");
    ASSERT_EQ(r.code, 0) << r.output;
    const record::Recording recording = record::parseRecording(record::readRecordingFile(file));
    size_t tab2 = 0;
    for (const auto& rec : recording.records) tab2 += rec.channel.tab == 2;
    EXPECT_EQ(recording.header.variants, all ? 3 : 1);
    EXPECT_EQ(tab2 > 0, all);
    EXPECT_LT(tab2, recording.records.size());
  }
}

}  // namespace
}  // namespace kvo::test

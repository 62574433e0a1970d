// Preferences, atomic writes, the data dir and device facts.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "platform/base/AtomicFile.h"
#include "platform/DataDir.h"
#include "platform/Device.h"
#include "platform/Preferences.h"
#include "platform/base/mSystem.h"
#include "platform/support/TempDir.h"

namespace kvo::test {
namespace {

// Reads the raw bytes without newline translation. A file that cannot be opened gives an empty
// string, so a comparison with real content fails instead of throwing.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Root may write into a directory whose mode forbids it, so the checks that provoke a write
// failure through permissions cannot work for that user.
bool runningAsRoot() { return geteuid() == 0; }

// The values are written by one object and read by a second one after the first is gone, so they
// can only have come through the file. The key \"gone\" is set and deleted before the save and
// must not turn up again.
TEST(PreferencesTest, ValuesSurviveASaveAndReload) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  {
    Preferences p(file);
    EXPECT_TRUE(p.setString("kvo_giao_thuc_mang", "1"));
    EXPECT_TRUE(p.setString("name", "Tiếng Việt \"quoted\"\n"));
    EXPECT_TRUE(p.setInt("levelScreenKN", -7));
    p.setInt("gone", 1);
    p.deleteKey("gone");
    ASSERT_TRUE(p.save());
  }
  Preferences p(file);
  EXPECT_EQ(p.getString("kvo_giao_thuc_mang"), "1");
  EXPECT_EQ(p.getString("name"), "Tiếng Việt \"quoted\"\n");
  EXPECT_EQ(p.getInt("levelScreenKN"), -7);
  EXPECT_FALSE(p.hasKey("gone"));
  // A value read as the wrong type is the fallback, not a crash or a conversion.
  EXPECT_EQ(p.getInt("name", 42), 42);
  EXPECT_EQ(p.getString("levelScreenKN", "x"), "x");
  // Saving goes through a neighbour named with .tmp, which must not be left behind.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask strips the file type from st_mode and leaves the permission bits: read and write for
  // the owner, nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The samples are cut-off JSON, an array at the top, a fraction, an integer beyond 32 bits, an
// empty key, a nested object and bytes that are not UTF-8. One bad entry makes the whole file
// count as damaged, and its exact bytes must be found under .bad.
TEST(PreferencesTest, ADamagedFileIsKeptAsideAndReadsAsEmpty) {
  const char* damaged[] = {"{\"a\": ", "[1,2]", "{\"a\": 1.5}", "{\"a\": 99999999999}",
                           "{\"\": \"x\"}", "{\"a\": {\"b\": 1}}", "\xff\xfe"};
  for (const char* text : damaged) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // Preferences reads it.
    std::ofstream(file) << text;
    std::vector<std::string> lines;
    mSystem::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
    // The file is read and the damage logged in the constructor, so the sink has to be in place
    // before it. It is removed right after because it refers to the local lines.
    Preferences p(file);
    mSystem::setLogSink({});
    EXPECT_FALSE(p.hasKey("a")) << text;
    EXPECT_EQ(slurp(file.string() + ".bad"), text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("damaged preferences file"), std::string::npos);
  }
}

TEST(PreferencesTest, OversizedEntriesAreRefused) {
  TempDir dir;
  Preferences p(dir / "prefs.json");
  mSystem::setLogSink([](std::string_view) {});
  EXPECT_FALSE(p.setString(std::string(Preferences::MAX_KEY_BYTES + 1, 'k'), "v"));
  EXPECT_FALSE(p.setString("k", std::string(Preferences::MAX_VALUE_BYTES + 1, 'v')));
  EXPECT_FALSE(p.setInt("", 1));
  mSystem::setLogSink({});
  // The limit itself is still allowed; only the byte beyond it was refused above.
  EXPECT_TRUE(p.setString("k", std::string(Preferences::MAX_VALUE_BYTES, 'v')));
}

TEST(AtomicFileTest, AFailedWriteLeavesTheOldFileIntact) {
  if (runningAsRoot()) GTEST_SKIP() << "root ignores directory permissions";
  TempDir dir;
  const auto file = dir / "f";
  ASSERT_TRUE(writeFileAtomically(file, "old"));
  // Without write permission on the directory no .tmp file can be created, so the attempt fails
  // before the old file is touched. Read and execute stay, so the directory can still be searched.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(writeFileAtomically(file, "new", &error));
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  EXPECT_NE(error.find(file.string() + ".tmp"), std::string::npos) << error;
  EXPECT_EQ(slurp(file), "old");
}

// The cap is inclusive: the 100-byte file is read with a cap of 100 and refused with 99.
TEST(AtomicFileTest, ReadingRefusesFilesAboveTheCap) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir / "f", std::string(100, 'x')));
  EXPECT_TRUE(readSmallFile(dir / "f", 100));
  std::string error;
  EXPECT_FALSE(readSmallFile(dir / "f", 99, &error));
  EXPECT_NE(error.find("larger than 99"), std::string::npos);
  EXPECT_FALSE(readSmallFile(dir / "none", 99));
}

// Each case takes away the strongest source left, so the next one must win. The flag and
// KOVARA_DATA_DIR are used as given, while the other two get a kovara directory below them. An
// empty flag counts as no flag.
TEST(DataDirTest, FlagThenKovaraVariableThenXdgThenHome) {
  struct Case {
    std::optional<std::string> flag;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  const Case cases[] = {
      {"/f", {{"KOVARA_DATA_DIR", "/k"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/f"},
      {std::nullopt, {{"KOVARA_DATA_DIR", "/k"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/k"},
      {std::nullopt, {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/kovara"},
      {std::nullopt, {{"HOME", "/h"}}, "/h/.local/share/kovara"},
      {"", {{"HOME", "/h"}}, "/h/.local/share/kovara"},
  };
  for (const auto& c : cases) {
    // The variables come from the case's own map, so the environment of the test run has no
    // influence.
    auto env = [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    auto dir = resolveDataDir(c.flag, env, nullptr);
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->string(), c.expected);
  }
  std::string error;
  EXPECT_FALSE(resolveDataDir(std::nullopt, [](const char*) { return std::optional<std::string>(); }, &error));
  EXPECT_NE(error.find("--data-dir"), std::string::npos);
}

TEST(DataDirTest, MissingDirIsCreatedAndAnUnusableOneIsNamed) {
  TempDir dir;
  std::string error;
  EXPECT_TRUE(ensureWritableDir(dir / "a/b/c", &error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "a/b/c"));  // the write probe is gone
  std::ofstream(dir / "file") << "x";
  // A regular file occupies the name, so no directory can be made there.
  EXPECT_FALSE(ensureWritableDir(dir / "file", &error));
  EXPECT_NE(error.find((dir / "file").string()), std::string::npos) << error;
  if (runningAsRoot()) return;
  std::filesystem::create_directory(dir / "ro");
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(ensureWritableDir(dir / "ro", &error));
  EXPECT_NE(error.find("not writable"), std::string::npos) << error;
}

// The test never calls save(), so the id must reach the file without it for the reloaded object to
// find it. A second, empty directory on the same host must give another id, which rules out one
// derived from the machine.
TEST(DeviceTest, TheIdIsRandomStableAndStored) {
  TempDir dir;
  std::string first;
  {
    Preferences p(dir / "prefs.json");
    first = storedDeviceId(p);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(storedDeviceId(p), first);
  }
  Preferences reloaded(dir / "prefs.json");
  EXPECT_EQ(storedDeviceId(reloaded), first);
  TempDir other;
  Preferences fresh(other / "prefs.json");
  EXPECT_NE(storedDeviceId(fresh), first);
  EXPECT_FALSE(hostDeviceName().empty());
  EXPECT_FALSE(hostDeviceModel().empty());
}

}  // namespace
}  // namespace kvo::test

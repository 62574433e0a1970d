// The demo as a user starts it: kovara with its own local server, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace kvo::test {
namespace {

class PlayDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    build = std::getenv("KVO_BUILD_DIR");
    source = std::getenv("KVO_SOURCE_DIR");
    ASSERT_NE(build, nullptr);
    ASSERT_NE(source, nullptr);
    std::string pattern = (std::filesystem::temp_directory_path() / "kvo-demo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs kovara --local-server --headless with `flags` and returns variant 1's dumped state.
  nlohmann::json run(const std::string& flags) {
    const std::filesystem::path kovara = std::filesystem::path(build) / "src/app/kovara";
    const std::filesystem::path dump = dir / "state.json";
    const std::string command = kovara.string() + " --local-server --headless " + flags + " --data-dir " +
                                (dir / "data").string() + " --dump-state " + dump.string() + " > " +
                                (dir / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "out.txt").rdbuf();
    return nlohmann::json::parse(std::ifstream(dump))["variants"][0];
  }

  const char* build = nullptr;
  const char* source = nullptr;
  std::filesystem::path dir;
};

TEST_F(PlayDemo, LocalServerRunReachesTheServerScreenConnected) {
  const auto v = run("--proto tcp --steps 250");
  EXPECT_EQ(v["screen"], "ServerListScreen");
  EXPECT_EQ(v["server"]["count"], 1);
  EXPECT_EQ(v["server"]["proto"], "tcp");
  // The state is taken before the run's end closes the connection.
  EXPECT_EQ(v["server"]["testConnect"], 2);
  EXPECT_EQ(v["connection"]["main"]["connected"], true);
  EXPECT_EQ(v["me"], nullptr);
  EXPECT_EQ(v["waits"]["loadingMap"], false);
}

// The headless run of ./dev.sh run: its script takes a new player into the first map.
TEST_F(PlayDemo, NewPlayerScriptEndsInTheWorld) {
  const auto script = std::filesystem::path(source) / "assets/demo/new-player.script";
  const auto v = run("--virtual-time --steps 800 --input-script " + script.string() + " --screenshot " +
                     (dir / "shot.png").string());
  EXPECT_EQ(v["screen"], "GameScr");
  EXPECT_EQ(v["map"]["id"], 21);
  EXPECT_EQ(v["me"]["name"], "Hiệp Sĩ Mây");
  EXPECT_GT(v["inMap"]["mobs"], 0);
  EXPECT_EQ(v["connection"]["main"]["connected"], true);
  EXPECT_GE(v["connection"]["main"]["pingMs"], 0) << "pings are answered in play";
  EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
}

}  // namespace
}  // namespace kvo::test

// The demo as a user starts it: kovara with its own local server, headless, reaches the
// server screen connected and reports it in the state dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace kvo::test {
namespace {

TEST(PlayDemo, LocalServerRunReachesTheServerScreenConnected) {
  const char* build = std::getenv("KVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::filesystem::path kovara = std::filesystem::path(build) / "src/app/kovara";
  ASSERT_TRUE(std::filesystem::exists(kovara));
  std::string pattern = (std::filesystem::temp_directory_path() / "kvo-demo-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path dump = dir / "state.json";
  const std::string command = kovara.string() + " --local-server --headless --proto tcp --steps 250" +
                              " --data-dir " + (dir / "data").string() + " --dump-state " + dump.string() +
                              " > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "out.txt").rdbuf();
  nlohmann::json state = nlohmann::json::parse(std::ifstream(dump));
  const auto& v = state["variants"][0];
  EXPECT_EQ(v["screen"], "ServerListScreen");
  EXPECT_EQ(v["server"]["count"], 1);
  EXPECT_EQ(v["server"]["proto"], "tcp");
  // The sessions close as the run quits; the server screen saw the connection.
  EXPECT_EQ(v["server"]["testConnect"], 2);
  EXPECT_EQ(v["me"], nullptr);
  EXPECT_EQ(v["waits"]["loadingMap"], false);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kvo::test

#pragma once
// Starts a kovara-server in the test process on free loopback ports with a fresh data dir.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "GameServer.h"

namespace kvo::test {

inline std::filesystem::path freshDataDir(const std::string& name) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("kvo-server-" + name + "-" + std::to_string(rd()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline server::ServerConfig testConfig(const std::filesystem::path& dataDir) {
  server::ServerConfig c;
  c.bindAddress = "127.0.0.1";
  c.tcpPort = 0;
  c.wsPort = 0;
  c.dataDir = dataDir;
  c.pbkdf2Iterations = 1000;  // the real default is slow on purpose
  c.logLevel = server::LogLevel::Warn;
  return c;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = freshDataDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    config = testConfig(dataDir);
  }
  void TearDown() override {
    server.stop();
    std::filesystem::remove_all(dataDir);
  }
  void startServer() { ports = server.start(config); }

  std::filesystem::path dataDir;
  server::ServerConfig config;
  server::GameServer server;
  server::BoundPorts ports;
};

}  // namespace kvo::test

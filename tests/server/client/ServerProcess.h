#pragma once
// kovara-server as a child process on a free loopback TCP port: for tests of the executable
// and of what only a process of its own shows (its descriptor limit, its CPU time, its
// memory). Its log (stderr) is kept line by line.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvo::test {

struct ServerProcessOptions {
  std::filesystem::path exe;      // the kovara-server executable
  std::filesystem::path dataDir;
  std::vector<std::string> args;  // more flags
  int descriptorLimit = 0;        // RLIMIT_NOFILE of the server, 0 = inherited
  bool keepLog = true;            // keep the log lines, else read and discard them
};

class ServerProcess {
 public:
  // Starts the server and waits for its start line; throws std::runtime_error.
  explicit ServerProcess(const ServerProcessOptions& options);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int tcpPort() const { return port_; }
  pid_t pid() const { return pid_; }
  // SIGTERM and the exit status (-1 when it did not end by itself).
  int stop();

  // CPU time the process used so far (user + system), in seconds.
  double cpuSeconds() const;
  // Resident memory now, and its peak, in KiB.
  size_t rssKb() const;
  size_t peakRssKb() const;
  // The log lines so far that contain `part`.
  std::vector<std::string> logLines(const std::string& part) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::thread logReader_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
};

// The kovara-server of this build: $KVO_BUILD_DIR/server/kovara-server (set by ctest).
std::filesystem::path builtServer();

}  // namespace kvo::test

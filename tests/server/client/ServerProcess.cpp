/*
 * Forks and executes the server, learns its port from the first line it prints, and collects its
 * stderr on a thread of its own. Ports are left to the system (port 0), so several servers can run
 * at once. The measuring calls read /proc while the process lives; stop ends it, reaps it and
 * joins the thread.
 */
#include "server/client/ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvo::test {

namespace {

// Gives an empty string when the file cannot be opened, for example after the process has been
// reaped.
std::string readProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Of a line such as "VmRSS:   1234 kB" strtoull skips the blanks and stops at the unit, giving
// 1234. A missing field gives 0.
size_t statusField(pid_t pid, const std::string& field) {
  const std::string status = readProcFile(pid, "status");
  const size_t at = status.find(field + ":");
  return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + field.size() + 1, nullptr, 10);
}

}  // namespace

std::filesystem::path builtServer() {
  const char* build = std::getenv("KVO_BUILD_DIR");
  if (!build) throw std::runtime_error("KVO_BUILD_DIR is not set");
  return std::filesystem::path(build) / "server" / "kovara-server";
}

ServerProcess::ServerProcess(const ServerProcessOptions& options) {
  std::vector<std::string> args = {options.exe.string(), "--bind", "127.0.0.1", "--tcp-port", "0", "--ws-port", "-1",
                                   "--data-dir", options.dataDir.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // Points into the strings of args, so it is built only once args is complete; a later insert
  // could move them.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  // Close-on-exec removes the original pipe ends from the server; only the copies made as
  // descriptors 1 and 2 survive the exec.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Set in the child, so the test process keeps its own limit.
    if (options.descriptorLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(options.descriptorLimit), static_cast<rlim_t>(options.descriptorLimit)};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  FILE* start = ::fdopen(out[0], "r");
  char line[256] = {};
  // With the parent's write ends closed, a server that dies early ends this read instead of
  // blocking it. "kovara-server: tcp 40123" sets port_ to 40123.
  const bool started = std::fgets(line, sizeof line, start) && std::sscanf(line, "kovara-server: tcp %d", &port_) == 1;
  std::fclose(start);
  // Reads on even when the lines are not kept, because a full pipe would block the server on its
  // next log write.
  logReader_ = std::thread([this, fd = err[0], keep = options.keepLog] {
    FILE* in = ::fdopen(fd, "r");
    char text[4096];
    while (std::fgets(text, sizeof text, in)) {
      if (!keep) continue;
      std::lock_guard lock(mutex_);
      log_.emplace_back(text);
    }
    std::fclose(in);
  });
  // The destructor does not run when a constructor throws, so the child and the thread have to be
  // cleaned up here.
  if (!started) {
    stop();
    throw std::runtime_error("kovara-server did not start: " + std::string(line));
  }
}

ServerProcess::~ServerProcess() { stop(); }

// The join comes after the wait because the reader ends only when the server's stderr closes. A
// second call finds no process and returns -1, as does a death by signal.
int ServerProcess::stop() {
  int status = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw)) status = WEXITSTATUS(raw);
    pid_ = -1;
  }
  if (logReader_.joinable()) logReader_.join();
  return status;
}

double ServerProcess::cpuSeconds() const {
  // Fields 14 and 15 of /proc/PID/stat, counted after the command name in parentheses.
  const std::string stat = readProcFile(pid_, "stat");
  // The command name may itself contain spaces or parentheses, so counting starts after the last
  // ')', at field 3. The loop skips fields 3 to 13, and the next two are the user and system
  // ticks: 250 ticks at 100 per second are 2.5 s.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

size_t ServerProcess::rssKb() const { return statusField(pid_, "VmRSS"); }
size_t ServerProcess::peakRssKb() const { return statusField(pid_, "VmHWM"); }

std::vector<std::string> ServerProcess::logLines(const std::string& part) const {
  // The reader thread may be appending at the same moment.
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : log_)
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace kvo::test

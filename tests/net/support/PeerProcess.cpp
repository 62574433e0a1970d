/*
 * Runs helper programs for the tests and collects what they print. The constructor spawns the
 * program with its output on a pipe; WaitForLine reads that pipe into a buffer under a deadline,
 * and WaitForPort takes a number from the line found. The destructor kills and reaps the program.
 * The certificate helper uses the same class to run openssl once and keeps the files until the
 * process exits.
 */
#include "net/support/PeerProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace kvo::test {

PeerProcess::PeerProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both stdout and stderr go into the pipe, so error messages also show up in Output().
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);

  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  // Filled completely before any pointer is taken: a growing vector moves its strings, which would
  // leave earlier pointers dangling.
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (auto& e : extraEnv) envStore.push_back(e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);

  // Does not search PATH, so argv[0] must be a path. Errors come back as the return value, not
  // through errno.
  const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or read would never report the end of output after the
  // program exits.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

PeerProcess::~PeerProcess() {
  // The guard matters: kill with pid -1 would signal every process it may reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (out_ >= 0) close(out_);
}

std::optional<std::string> PeerProcess::WaitForLine(const std::string& marker, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Complete lines not looked at yet.
    for (size_t nl; (nl = output_.find('\n', scanned_)) != std::string::npos; scanned_ = nl + 1) {
      const std::string line = output_.substr(scanned_, nl - scanned_);
      if (line.find(marker) != std::string::npos) {
        // A later call goes on after this line. With "a\nPORT 5\nb" a match on PORT leaves
        // scanned_ at 9, and "b" waits for its newline.
        scanned_ = nl + 1;
        return line;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // On a timeout or an interrupted poll the loop goes round and checks the deadline again.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    output_.append(buf, static_cast<size_t>(n));
  }
}

int PeerProcess::WaitForPort(const std::string& marker, int timeoutMs) {
  const std::optional<std::string> line = WaitForLine(marker, timeoutMs);
  if (!line) return 0;
  const size_t cut = line->find_last_of(": ");
  return cut == std::string::npos ? 0 : std::atoi(line->c_str() + cut + 1);
}

std::string PeerScript(const std::string& name) {
  const char* root = std::getenv("KVO_SOURCE_DIR");
  return std::string(root ? root : KVO_SOURCE_DIR) + "/tests/net/peers/" + name;
}

namespace {

// Removes the temp dir at exit.
struct OwnedCert {
  TestCert cert;
  ~OwnedCert() {
    std::error_code ignored;
    std::filesystem::remove_all(cert.dir, ignored);
  }
};

}  // namespace

const TestCert& SelfSignedLocalhost() {
  // Built on the first call; if the lambda throws, the next call tries again.
  static const OwnedCert owned{[] {
    char tmpl[] = "/tmp/kvo-net-cert-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    TestCert c{tmpl, std::string(tmpl) + "/cert.pem", std::string(tmpl) + "/key.pem"};
    PeerProcess gen({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", c.keyPem, "-out", c.certPem,
                     "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"});
    gen.WaitForLine("\x01never", 5000);  // returns when openssl exits and closes its output
    if (access(c.certPem.c_str(), R_OK) != 0) throw std::runtime_error("openssl req failed: " + gen.Output());
    return c;
  }()};
  return owned.cert;
}

}  // namespace kvo::test

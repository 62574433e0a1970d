#pragma once
// A peer program started by a test: its stdout is read line by line with a deadline, and
// it is killed when the object goes.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kvo::test {

class PeerProcess {
 public:
  // argv[0] is the program path; extraEnv entries are "NAME=value".
  PeerProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv = {});
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The first stdout line containing marker, or nullopt when the deadline passes or the
  // program exits first.
  std::optional<std::string> WaitForLine(const std::string& marker, int timeoutMs);
  // Port number after the last ':' or ' ' of the first line containing marker; 0 on failure.
  int WaitForPort(const std::string& marker, int timeoutMs);
  // Everything read from stdout so far (for failure messages).
  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
  size_t scanned_ = 0;
};

// Path of a file under tests/net/peers.
std::string PeerScript(const std::string& name);

// A self-signed certificate for "localhost" in a fresh temp dir (generated once per process).
struct TestCert {
  std::string dir;
  std::string certPem;
  std::string keyPem;
};
const TestCert& SelfSignedLocalhost();

}  // namespace kvo::test

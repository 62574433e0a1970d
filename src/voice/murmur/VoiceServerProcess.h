#pragma once
// A voice server (murmurd) run by us for the demo and the tests: a generated ini and a
// certificate of our own in a private folder, loopback only, a free port (TCP and UDP),
// the SuperUser password set first. It is watched by a small shell loop that stops it
// when this process goes away, so a crashed test leaves no server behind.
#include <sys/types.h>

#include <string>

#include "voice/murmur/VoiceServerUrl.h"

namespace kvo::murmur {

struct VoiceServerProcessOptions {
  std::string program;  // "" = $KVO_MURMURD, else /usr/sbin/murmurd
  std::string dir;      // "" = a fresh temporary folder, removed at the end
  int port = 0;         // 0 = a free loopback port
  int startTimeoutMs = 30000;
  int users = 100;
};

class VoiceServerProcess {
 public:
  explicit VoiceServerProcess(VoiceServerProcessOptions options = {});
  ~VoiceServerProcess();
  VoiceServerProcess(const VoiceServerProcess&) = delete;
  VoiceServerProcess& operator=(const VoiceServerProcess&) = delete;

  // The program that would run, and whether it is installed.
  static std::string defaultProgram();
  static bool installed(const std::string& program = defaultProgram());

  // Starts it and waits until it listens; raises std::runtime_error with the reason (and
  // the end of its log). A second start after stop() reuses the folder, the database and
  // the port, so rooms made before survive.
  void start();
  // Stops it (SIGTERM, then SIGKILL after 5 s). Safe to call when not running.
  void stop();
  bool running() const { return pid_ > 0; }

  int port() const { return port_; }
  // Address with the certificate pinned, for grants and the admin connection.
  VoiceServerAddress address() const;
  const std::string& superUserPassword() const { return password_; }
  const std::string& certificateFile() const { return certFile_; }
  const std::string& dir() const { return dir_; }
  std::string logTail() const;

 private:
  void prepareFolder();
  void writeIni() const;
  void setSuperUserPassword() const;
  bool launchAndWait(std::string& why);
  void giveToServerUser(const std::string& path) const;

  VoiceServerProcessOptions options_;
  std::string program_;
  std::string dir_;
  bool ownDir_ = false;
  std::string certFile_;
  std::string keyFile_;
  std::string iniFile_;
  std::string logFile_;
  std::string pinSha256_;
  std::string password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace kvo::murmur

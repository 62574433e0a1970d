/*
 * Runs a voice server on loopback as a child process and stops it again. start() prepares a folder
 * with certificate, key and password, writes the settings, hands the server its SuperUser password
 * and launches it under a small shell script that watches both processes. Readiness is read from
 * the server's log, and a failed launch is retried, with a new port if the port was left open. The
 * folder, pin and password are made once per object, so a restart keeps them. stop() goes through
 * the watching shell, which ends the server.
 */
#include "voice/murmur/VoiceServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "net/HexText.h"
#include "net/TlsStream.h"

extern char** environ;

namespace kvo::murmur {

namespace {

constexpr const char* kServerUser = "mumble-server";
constexpr int kPortAttempts = 5;

// A loopback port free for both TCP and UDP right now.
int freeLoopbackPort() {
  // The kernel picks a free TCP port, then the same number is tried for UDP; if that is taken,
  // another round begins. The port is released before it is returned, so another process may grab
  // it first, which is one reason start() makes several attempts.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(tcp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(tcp, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port = ntohs(addr.sin_port);
      const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
      if (::bind(udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) port = 0;
      ::close(udp);
    }
    ::close(tcp);
    if (port > 0) return port;
  }
  throw std::runtime_error("no free loopback port for the voice server");
}

// A missing file reads as empty text; launchAndWait() relies on this when there is no log yet.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// These deleters run only for non-null pointers, so early throws below release what was made so
// far.
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
struct KeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct FileClose {
  void operator()(FILE* p) const { std::fclose(p); }
};

// Gives the mode at creation, so a new key file is at no moment readable by others. The result can
// be null if fdopen() fails; the caller checks.
std::unique_ptr<FILE, FileClose> openPrivate(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  return std::unique_ptr<FILE, FileClose>(::fdopen(fd, "w"));
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Subject and issuer are the same certificate, since it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("cannot build the voice server certificate");
  // Adds a copy at the end of the list, so ext still has to be freed here.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A self-signed certificate for 127.0.0.1 and localhost, its own trust anchor.
void writeCertificate(const std::string& certFile, const std::string& keyFile) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_RSA_gen(2048));
  std::unique_ptr<X509, X509Free> cert(X509_new());
  if (!key || !cert) throw std::runtime_error("cannot make a key for the voice server");
  // The field counts from zero: 2 means X.509 version 3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::strtoul(randomHexText(3).c_str(), nullptr, 16)));
  // Valid from an hour ago, so a clock that is slightly behind does not reject a fresh
  // certificate. The end lies 3650 days ahead, about ten years.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  // TLS clients match an address against the IP entry and a host name against the DNS entry, so
  // both are listed.
  addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  // The signature covers all fields above, so nothing may be changed after it.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) throw std::runtime_error("cannot sign the voice server certificate");
  auto keyOut = openPrivate(keyFile);
  if (!keyOut || PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw std::runtime_error("cannot write " + keyFile);
  }
  std::unique_ptr<FILE, FileClose> certOut(std::fopen(certFile.c_str(), "w"));
  if (!certOut || PEM_write_X509(certOut.get(), cert.get()) != 1) throw std::runtime_error("cannot write " + certFile);
}

// The hash is taken over the DER form, the bytes a TLS peer presents, and not over the PEM text.
// i2d_X509 allocates the buffer because der starts null, hence the free below.
std::string fingerprintOf(const std::string& certFile) {
  std::unique_ptr<FILE, FileClose> in(std::fopen(certFile.c_str(), "r"));
  std::unique_ptr<X509, X509Free> cert(in ? PEM_read_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) throw std::runtime_error("cannot read " + certFile);
  unsigned char* der = nullptr;
  const int len = i2d_X509(cert.get(), &der);
  std::string pin = len > 0 ? certificateSha256(der, static_cast<size_t>(len)) : std::string();
  OPENSSL_free(der);
  return pin;
}

// A negative stdinFd gives the child /dev/null as input. There is no PATH search, so argv[0] must
// be a path.
pid_t spawn(const std::vector<std::string>& argv, int stdinFd, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // Appends, so the password step and successive launches share one log. Descriptor 1 must be
  // opened before it is copied to 2.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

// Waits for pid up to timeoutMs; its exit status, or -1 while it still runs.
int waitExit(pid_t pid, int timeoutMs) {
  // A timeout of 0 is a single check. Death by signal 9 gives 128 + 9 = 137, and a pid that cannot
  // be waited for gives 255, so any result of 0 or more means there is nothing left to wait for.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return 255;
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Runs the server in the background and stops it when the parent is gone or on TERM.
constexpr const char* kWatchScript =
    "\"$1\" -ini \"$2\" -fg & m=$!; echo $m > \"$3\"; "
    "trap 'kill -TERM $m 2>/dev/null; wait $m; exit 0' TERM INT; "
    "while kill -0 \"$4\" 2>/dev/null && kill -0 $m 2>/dev/null; do sleep 1 & wait $!; done; "
    "kill -TERM $m 2>/dev/null; wait $m";

}  // namespace

// program_ reads the member options_, as the parameter has been moved from; options_ must
// therefore stay declared before program_.
VoiceServerProcess::VoiceServerProcess(VoiceServerProcessOptions options)
    : options_(std::move(options)), program_(options_.program.empty() ? defaultProgram() : options_.program) {}

// The server is stopped before its files go. Only a temporary folder made here is removed, and
// errors are swallowed because a destructor must not throw.
VoiceServerProcess::~VoiceServerProcess() {
  stop();
  if (ownDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::string VoiceServerProcess::defaultProgram() {
  const char* env = std::getenv("KVO_MURMURD");
  return env && *env ? env : "/usr/sbin/murmurd";
}

bool VoiceServerProcess::installed(const std::string& program) { return ::access(program.c_str(), X_OK) == 0; }

// Complete only after start(), which sets the port and the pin.
VoiceServerAddress VoiceServerProcess::address() const { return {"127.0.0.1", port_, pinSha256_}; }

std::string VoiceServerProcess::logTail() const {
  const std::string log = readFile(logFile_);
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

void VoiceServerProcess::giveToServerUser(const std::string& path) const {
  // As root the server drops to its own user, which must own its folder and key.
  if (::geteuid() != 0) return;
  // Looked up only when running as root; otherwise the server runs as our own user and owns the
  // files already.
  const passwd* user = ::getpwnam(kServerUser);
  if (!user) throw std::runtime_error(std::string("voice server user '") + kServerUser + "' is missing");
  if (::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("cannot hand " + path + " to the voice server");
}

void VoiceServerProcess::prepareFolder() {
  // Runs once per object. A later start() keeps the folder, password and certificate, so clients
  // that hold the pin can return.
  if (!dir_.empty()) return;
  if (options_.dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvo-voice-XXXXXX";
    // mkdtemp() replaces the X characters in place and makes the folder for its owner only.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the voice server");
    dir_ = pattern;
    ownDir_ = true;
  } else {
    dir_ = options_.dir;
    std::filesystem::create_directories(dir_);
    ::chmod(dir_.c_str(), 0700);
  }
  giveToServerUser(dir_);
  certFile_ = dir_ + "/server-cert.pem";
  keyFile_ = dir_ + "/server-key.pem";
  iniFile_ = dir_ + "/murmurd.ini";
  logFile_ = dir_ + "/murmurd.log";
  // With a given folder, an existing pair is reused and the pin stays the same across runs. If
  // either file is missing both are made anew, since key and certificate must match.
  if (!std::filesystem::exists(certFile_) || !std::filesystem::exists(keyFile_)) writeCertificate(certFile_, keyFile_);
  // The key is created with mode 0600, so a server that drops from root could not read it without
  // this.
  giveToServerUser(keyFile_);
  pinSha256_ = fingerprintOf(certFile_);
  password_ = randomHexText(16);
  port_ = options_.port;
}

void VoiceServerProcess::writeIni() const {
  // Rewritten on each attempt, because the port may have changed.
  std::ofstream ini(iniFile_, std::ios::trunc);
  ini << "database=" << dir_ << "/murmurd.sqlite\n"
      << "host=127.0.0.1\n"
      << "port=" << port_ << "\n"
      << "users=" << options_.users << "\n"
      << "bandwidth=72000\n"
      << "serverpassword=\n"
      << "logfile=\n"
      << "pidfile=\n"
      << "welcometext=\n"
      << "registerName=Kovara\n"
      << "allowping=false\n"
      << "bonjour=false\n"
      // The game server's admin connection sends bursts of channel and ACL changes.
      << "messageburst=200\n"
      << "messagelimit=100\n"
      // Every client of the demo and the tests comes from 127.0.0.1: no ban for many logins.
      << "autobanAttempts=0\n"
      << "sslCert=" << certFile_ << "\n"
      << "sslKey=" << keyFile_ << "\n";
  if (::geteuid() == 0) ini << "uname=" << kServerUser << "\n";
  if (!ini) throw std::runtime_error("cannot write " + iniFile_);
}

void VoiceServerProcess::setSuperUserPassword() const {
  // Given on stdin, so it never shows in a process list.
  int fds[2];
  // Close-on-exec keeps the write end out of the child. If the child held it, it would not see the
  // end of its input. The read end survives as descriptor 0, since dup2 clears the flag on the
  // copy.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for the voice server");
  const pid_t pid = spawn({program_, "-ini", iniFile_, "-readsupw"}, fds[0], logFile_);
  ::close(fds[0]);
  const std::string line = password_ + "\n";
  [[maybe_unused]] const ssize_t w = ::write(fds[1], line.data(), line.size());
  ::close(fds[1]);
  const int status = waitExit(pid, options_.startTimeoutMs);
  if (status != 0) {
    // A negative status means it is still running after the timeout: it is killed and then waited
    // for, so no zombie stays behind.
    if (status < 0) {
      ::kill(pid, SIGKILL);
      waitExit(pid, 5000);
    }
    throw std::runtime_error("the voice server did not take its SuperUser password:\n" + logTail());
  }
}

bool VoiceServerProcess::launchAndWait(std::string& why) {
  // The log is appended to, so only text after this point counts; a listening line from an earlier
  // run would otherwise pass for success.
  const std::size_t logStart = readFile(logFile_).size();
  const std::string pidFile = dir_ + "/murmurd.pid";
  // Removes the number left by an earlier run, so stop() cannot read a stale pid and kill an
  // unrelated process.
  std::filesystem::remove(pidFile);
  // After the script comes $0, "sh"; then $1 is the program, $2 the settings, $3 the pid file and
  // $4 our own pid, which the script watches. pid_ is therefore the shell and not the server.
  pid_ = spawn({"/bin/sh", "-c", kWatchScript, "sh", program_, iniFile_, pidFile, std::to_string(::getpid())}, -1, logFile_);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
  const std::string listening = "Server listening on 127.0.0.1:" + std::to_string(port_);
  while (std::chrono::steady_clock::now() < end) {
    const std::string log = readFile(logFile_).substr(logStart);
    if (log.find(listening) != std::string::npos) return true;
    const bool bindFailed = log.find("TCP Listen on") != std::string::npos || log.find("UDP Bind") != std::string::npos;
    // Ends early on a logged bind failure or when the shell has exited, instead of using up the
    // whole timeout.
    if (bindFailed || waitExit(pid_, 0) >= 0) {
      why = bindFailed ? "port " + std::to_string(port_) + " is taken" : "the voice server exited";
      stop();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  why = "the voice server did not listen within " + std::to_string(options_.startTimeoutMs) + " ms";
  stop();
  return false;
}

void VoiceServerProcess::start() {
  if (running()) return;
  if (!installed(program_)) throw std::runtime_error("voice server program " + program_ + " is not installed");
  prepareFolder();
  std::string why;
  const bool pickPort = options_.port == 0;
  for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
    // The first start picks a port, and a restart first tries the one it had. Later attempts pick
    // again, but a port fixed in the options is kept.
    if (port_ == 0 || (pickPort && attempt > 0)) port_ = freeLoopbackPort();
    writeIni();
    // Needs the settings file on disk, as it names the database. Once is enough, because every
    // attempt uses the same database.
    if (attempt == 0) setSuperUserPassword();
    if (launchAndWait(why)) return;
    // A restart may find its old port still held for a moment: retry it a few times.
    if (!pickPort) std::this_thread::sleep_for(std::chrono::milliseconds(200 * (attempt + 1)));
  }
  throw std::runtime_error(why + ":\n" + logTail());
}

void VoiceServerProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // TERM makes the shell pass the signal on and wait for the server, so its exit normally means
  // that both are gone.
  if (waitExit(pid_, 5000) < 0) {
    const std::string server = readFile(dir_ + "/murmurd.pid");
    // KILL cannot be trapped, so killing only the shell would leave the server running. The server
    // is therefore killed first, by the pid the script wrote down.
    if (const long serverPid = std::strtol(server.c_str(), nullptr, 10); serverPid > 0) ::kill(static_cast<pid_t>(serverPid), SIGKILL);
    ::kill(pid_, SIGKILL);
    waitExit(pid_, 5000);
  }
  // Marks the process as gone, so a second stop(), such as the destructor's, does nothing.
  pid_ = -1;
}

}  // namespace kvo::murmur

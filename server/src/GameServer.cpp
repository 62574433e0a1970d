#include "GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

#include "AccountBackend.h"
#include "ClientLink.h"
#include "TlsSetup.h"
#include "World.h"
#include "voice/murmur/VoiceServerProcess.h"
#include "voiceplane/VoiceServerLink.h"

namespace kvo::server {

namespace {

constexpr int64_t CLOSE_GRACE_MS = 2000;  // a dropped client gets this long to take its last bytes
constexpr size_t MAX_CONNECTIONS = 4096;
constexpr size_t READ_CHUNK = 65536;

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string errnoText() { return std::strerror(errno); }

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A listening socket on addr:port (0 = any free port); returns the fd and the bound port.
std::pair<int, int> listenOn(const std::string& addr, int port, const char* what) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, addr.c_str(), &sa.sin_addr) != 1)
    throw std::runtime_error(std::string(what) + ": bad bind address " + addr);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string(what) + ": socket: " + errnoText());
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 256) != 0) {
    const std::string err = errnoText();
    ::close(fd);
    throw std::runtime_error(std::string(what) + ": cannot listen on " + addr + ":" + std::to_string(port) + ": " + err);
  }
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  setNonBlocking(fd);
  return {fd, ntohs(sa.sin_port)};
}

void secureRandom(uint8_t* out, size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("no random bytes");
}

}  // namespace

struct GameServer::Impl {
  struct Listener {
    int fd = -1;
    LinkKind kind = LinkKind::Tcp;
    bool tls = false;
    const char* name = "";
  };
  struct Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    bool handshaking = false;
    bool wantWrite = false;  // TLS needs the socket writable to go on
    int64_t closingSince = 0;
    std::unique_ptr<ClientLink> link;
  };

  ServerConfig config;
  ServerLog log;
  std::unique_ptr<AccountBackend> accounts;
  // Declared before the world, which uses them: they go after it.
  std::unique_ptr<murmur::VoiceServerProcess> voiceProcess;
  std::unique_ptr<VoiceServerLink> voiceLink;
  std::unique_ptr<World> world;
  SslContext tls;
  std::filesystem::path certPath;
  std::vector<Listener> listeners;
  std::map<int, Connection> connections;
  int wake[2] = {-1, -1};
  std::atomic<bool> stopping{false};
  bool saved = true;  // the stop wrote everything
  std::atomic<size_t> connectionCount{0};
  std::thread thread;
  uint64_t nextNumber = 1;

  ~Impl() { closeListeners(); }

  void closeListeners() {
    for (auto& l : listeners) ::close(l.fd);
    listeners.clear();
    for (int& fd : wake) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }

  void run();
  void acceptAll(const Listener& l, int64_t now);
  void readFrom(Connection& c, int64_t now);
  void writeTo(Connection& c);
  bool tlsHandshake(Connection& c);
  void closeConnection(std::map<int, Connection>::iterator it, const char* why);
  void closeAll();
};

GameServer::GameServer() = default;

GameServer::~GameServer() { stop(); }

BoundPorts GameServer::start(const ServerConfig& config) {
  if (impl_) throw std::runtime_error("the server is already running");
  // TLS writes go through OpenSSL's socket BIO, which raises SIGPIPE on a peer that closed;
  // that must be a dropped connection, not the end of the process hosting the server.
  std::signal(SIGPIPE, SIG_IGN);
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  impl->log.setLevel(config.logLevel);
  impl->accounts = std::make_unique<AccountBackend>(config, impl->log);
  if (config.tlsEnabled()) {
    std::filesystem::path cert = config.tlsCert, key = config.tlsKey;
    if (config.tlsSelfSigned) {
      const auto pair = ensureSelfSigned(config.dataDir / "tls");
      cert = pair.cert;
      key = pair.key;
    } else if (key.empty()) {
      throw std::runtime_error("--tls-cert needs --tls-key");
    }
    impl->tls = makeServerContext(cert, key);
    impl->certPath = cert;
  }
  BoundPorts ports;
  auto add = [&](int port, LinkKind kind, bool tls, const char* name) {
    if (port < 0) return -1;
    const auto [fd, bound] = listenOn(config.bindAddress, port, name);
    impl->listeners.push_back({fd, kind, tls, name});
    return bound;
  };
  ports.tcp = add(config.tcpPort, LinkKind::Tcp, false, "tcp");
  ports.ws = add(config.wsPort, LinkKind::WebSocket, config.tlsEnabled(), config.tlsEnabled() ? "wss" : "ws");
  ports.download = add(config.downloadPort, LinkKind::Tcp, false, "download");
  // The ports the world announces are the ones actually bound.
  if (ports.tcp > 0) impl->config.tcpPort = ports.tcp;
  if (ports.download > 0) impl->config.downloadPort = ports.download;
  if (::pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe: " + errnoText());
  startVoice(*impl);
  impl->world = std::make_unique<World>(impl->config, impl->log, *impl->accounts, &nowMs);
  impl->world->attachVoice(impl->voiceLink.get());
  impl->log.info("listening: tcp " + std::to_string(ports.tcp) + ", " + (config.tlsEnabled() ? "wss " : "ws ") +
                 std::to_string(ports.ws) + ", download " + std::to_string(ports.download) + "; " +
                 std::to_string(impl->accounts->store().accountCount()) + " accounts");
  impl->thread = std::thread([p = impl.get()] { p->run(); });
  impl_ = std::move(impl);
  return ports;
}

// The voice server of voice rooms: the configured one, or a murmurd of our own for the
// in-process server when it is installed. Without one, voice joins are denied as voice off.
void GameServer::startVoice(Impl& impl) {
  ServerConfig& c = impl.config;
  if (c.voiceServer.empty() && c.localVoiceServer) {
    if (!murmur::VoiceServerProcess::installed()) {
      impl.log.warn("no voice: " + murmur::VoiceServerProcess::defaultProgram() + " is not installed (mumble-server)");
      return;
    }
    // A private temporary folder: the server's own user must reach it, which a data dir
    // under a home folder may not allow; the rooms are made again as players join.
    auto process = std::make_unique<murmur::VoiceServerProcess>();
    try {
      process->start();
    } catch (const std::exception& e) {
      impl.log.warn(std::string("no voice: the voice server did not start: ") + e.what());
      return;
    }
    c.voiceServer = murmur::formatVoiceServerUrl(process->address());
    c.voiceAdminPassword = process->superUserPassword();
    impl.voiceProcess = std::move(process);
  }
  if (c.voiceServer.empty()) return;
  std::string why;
  const auto address = murmur::parseVoiceServerUrl(c.voiceServer, &why);
  if (!address) throw std::runtime_error("voice server " + c.voiceServer + ": " + why);
  impl.voiceLink = std::make_unique<VoiceServerLink>(*address, c.voiceAdminPassword, impl.log);
  impl.log.info("voice rooms on " + c.voiceServer);
}

bool GameServer::stop() {
  if (!impl_) return true;
  impl_->stopping = true;
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(impl_->wake[1], &byte, 1);
  if (impl_->thread.joinable()) impl_->thread.join();
  const bool saved = impl_->saved;
  impl_.reset();
  return saved;
}

bool GameServer::running() const { return impl_ != nullptr; }

std::filesystem::path GameServer::certificatePath() const { return impl_ ? impl_->certPath : std::filesystem::path(); }

std::string GameServer::voiceServer() const { return impl_ && impl_->voiceLink ? impl_->config.voiceServer : std::string(); }

size_t GameServer::connectionCount() const { return impl_ ? impl_->connectionCount.load() : 0; }

void GameServer::Impl::run() {
  // The world steps at a fixed rate: poll waits at most until the next step is due.
  int64_t nextTick = nowMs() + World::TICK_MS;
  std::vector<pollfd> fds;
  while (!stopping) {
    fds.clear();
    fds.push_back({wake[0], POLLIN, 0});
    fds.push_back({accounts->completions().fd(), POLLIN, 0});
    for (const auto& l : listeners) fds.push_back({l.fd, POLLIN, 0});
    for (auto& [fd, c] : connections) {
      short events = c.closingSince ? 0 : POLLIN;
      if (!c.link->pendingOutput().empty() || c.wantWrite || c.handshaking) events |= POLLOUT;
      fds.push_back({fd, events, 0});
    }
    const int wait = static_cast<int>(std::clamp<int64_t>(nextTick - nowMs(), 0, World::TICK_MS));
    if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) {
      log.error("poll: " + errnoText());
      break;
    }
    const int64_t now = nowMs();
    // Work finished on the password workers and the database writer.
    accounts->completions().runPending();
    size_t i = 2;
    for (const auto& l : listeners)
      if (fds[i++].revents & POLLIN) acceptAll(l, now);
    for (; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const auto it = connections.find(fds[i].fd);
      if (it == connections.end()) continue;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(it->second, now);
    }
    if (now >= nextTick) {
      world->tick(now);
      // On time the steps keep their beat; after a stall the next one comes a period later,
      // the missed ones are not made up.
      nextTick = now - nextTick < World::TICK_MS ? nextTick + World::TICK_MS : now + World::TICK_MS;
    }
    // Write what the world queued for anyone, then close the ones that are done.
    for (auto it = connections.begin(); it != connections.end();) {
      auto& c = it->second;
      if (c.fd >= 0) writeTo(c);
      c.link->checkTimeouts(now);
      if (c.link->closing() && !c.closingSince) c.closingSince = now;
      const bool flushed = c.link->pendingOutput().empty();
      if (c.fd < 0 || (c.closingSince && (flushed || now - c.closingSince > CLOSE_GRACE_MS)))
        closeConnection(it++, nullptr);
      else
        ++it;
    }
  }
  closeAll();
}

void GameServer::Impl::acceptAll(const Listener& l, int64_t now) {
  for (;;) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept4(l.fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) log.warn(std::string("accept: ") + errnoText());
      return;
    }
    if (connections.size() >= MAX_CONNECTIONS) {
      log.warn("connection refused: too many connections");
      ::close(fd);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char host[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
    const std::string address = std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
    Connection c;
    c.fd = fd;
    if (l.tls) {
      c.ssl = SSL_new(tls.get());
      if (!c.ssl || SSL_set_fd(c.ssl, fd) != 1) {
        log.error("TLS set-up failed for " + address);
        SSL_free(c.ssl);
        ::close(fd);
        continue;
      }
      SSL_set_accept_state(c.ssl);
      c.handshaking = true;
    }
    const uint64_t number = nextNumber++;
    c.link = std::make_unique<ClientLink>(number, address, l.kind, config, log, *world, &secureRandom, now);
    log.info(c.link->label() + " connected (" + l.name + ")");
    connections.emplace(fd, std::move(c));
    connectionCount = connections.size();
  }
}

bool GameServer::Impl::tlsHandshake(Connection& c) {
  const int rc = SSL_do_handshake(c.ssl);
  if (rc == 1) {
    c.handshaking = false;
    return true;
  }
  const int err = SSL_get_error(c.ssl, rc);
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return false;
  char reason[256] = "connection closed";
  if (const unsigned long e = ERR_get_error()) ERR_error_string_n(e, reason, sizeof reason);
  ERR_clear_error();
  c.link->drop(std::string("TLS handshake failed: ") + reason);
  return false;
}

void GameServer::Impl::readFrom(Connection& c, int64_t now) {
  if (c.closingSince) return;
  if (c.handshaking && !tlsHandshake(c)) return;
  uint8_t buffer[READ_CHUNK];
  // Read a bounded amount per pass so one busy client cannot starve the others.
  for (int round = 0; round < 4 && !c.link->closing(); ++round) {
    ssize_t n;
    if (c.ssl) {
      n = SSL_read(c.ssl, buffer, sizeof buffer);
      if (n <= 0) {
        const int err = SSL_get_error(c.ssl, static_cast<int>(n));
        if (err == SSL_ERROR_WANT_READ) return;
        if (err == SSL_ERROR_WANT_WRITE) {
          c.wantWrite = true;
          return;
        }
        ERR_clear_error();
        c.link->drop(err == SSL_ERROR_ZERO_RETURN ? "closed by the client" : "connection lost");
        return;
      }
    } else {
      n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (n <= 0) {
        c.link->drop(n == 0 ? "closed by the client" : "connection lost: " + errnoText());
        return;
      }
    }
    c.link->received(std::span(buffer, static_cast<size_t>(n)), now);
    if (static_cast<size_t>(n) < sizeof buffer) return;
  }
}

void GameServer::Impl::writeTo(Connection& c) {
  if (c.handshaking) {
    if (!tlsHandshake(c)) return;
  }
  c.wantWrite = false;
  while (!c.link->pendingOutput().empty()) {
    const auto out = c.link->pendingOutput();
    ssize_t n;
    if (c.ssl) {
      n = SSL_write(c.ssl, out.data(), static_cast<int>(std::min<size_t>(out.size(), 1 << 20)));
      if (n <= 0) {
        const int err = SSL_get_error(c.ssl, static_cast<int>(n));
        if (err == SSL_ERROR_WANT_WRITE || err == SSL_ERROR_WANT_READ) return;
        ERR_clear_error();
        c.link->drop("connection lost while sending");
        c.link->wrote(out.size());
        return;
      }
    } else {
      n = ::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (n < 0) {
        c.link->drop("connection lost while sending: " + errnoText());
        c.link->wrote(out.size());
        return;
      }
    }
    c.link->wrote(static_cast<size_t>(n));
  }
}

void GameServer::Impl::closeConnection(std::map<int, Connection>::iterator it, const char* why) {
  Connection& c = it->second;
  if (why) c.link->drop(why);
  log.debug(c.link->label() + " closed");
  if (c.ssl) {
    SSL_shutdown(c.ssl);
    SSL_free(c.ssl);
  }
  ::close(c.fd);
  connections.erase(it);  // the link's destructor takes the player out of the world
  connectionCount = connections.size();
}

void GameServer::Impl::closeAll() {
  while (!connections.empty()) closeConnection(connections.begin(), "server stopping");
  saved = accounts->store().flush();
  if (saved)
    log.info("stopped; accounts saved");
  else
    log.error("stopped; the accounts could NOT all be saved");
}

}  // namespace kvo::server

#include "GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <unordered_map>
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
constexpr size_t READ_CHUNK = 65536;
// Out of descriptors, the listeners rest this long before they try again.
constexpr int64_t ACCEPT_PAUSE_MS = 250;
// epoll tags: connection ids count up from 1; these never collide with one.
constexpr uint64_t WAKE_TAG = uint64_t{1} << 62;
constexpr uint64_t COMPLETIONS_TAG = WAKE_TAG + 1;
constexpr uint64_t LISTENER_TAG = uint64_t{1} << 63;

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

// A warning that can come thousands of times a second: written at most once a second, with
// how often it came since the last line.
class ThrottledWarning {
 public:
  explicit ThrottledWarning(std::string text) : text_(std::move(text)) {}
  void note(const ServerLog& log, int64_t now) {
    ++count_;
    if (now - last_ < 1000) return;
    log.warn(text_ + (count_ > 1 ? " (" + std::to_string(count_) + " times)" : std::string()));
    last_ = now;
    count_ = 0;
  }

 private:
  std::string text_;
  int64_t last_ = INT64_MIN / 2;
  size_t count_ = 0;
};

}  // namespace

struct GameServer::Impl {
  struct Listener {
    int fd = -1;
    LinkKind kind = LinkKind::Tcp;
    bool tls = false;
    const char* name = "";
  };
  struct Connection {
    uint64_t id = 0;
    int fd = -1;
    SSL* ssl = nullptr;
    bool handshaking = false;
    bool wantWrite = false;    // TLS needs the socket writable to go on
    bool blocked = false;      // the socket took less than offered: wait until it is writable
    bool hungUp = false;       // the peer is gone: nothing more can reach it
    bool active = false;       // in the active list
    uint32_t events = 0;       // what epoll watches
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
  OutputBudget budget;  // before the connections: their links count themselves out of it
  std::unordered_map<uint64_t, Connection> connections;
  // Connections with output to write or a close to finish: the only ones a pass looks at
  // besides those epoll reports.
  std::vector<uint64_t> active;
  int epoll = -1;
  int wake[2] = {-1, -1};
  std::atomic<bool> stopping{false};
  bool saved = true;  // the stop wrote everything
  std::atomic<size_t> connectionCount{0};
  std::atomic<uint64_t> writes{0};
  std::thread thread;
  uint64_t nextNumber = 1;
  // Connection ids in the order they came, for finding the oldest that never logged in;
  // ids of closed and logged-in connections are skipped on the way.
  std::deque<uint64_t> byAge;
  // Held open to be given up when descriptors run out: the one that accepts and closes the
  // newest connection instead of leaving it to retry forever.
  int spareDescriptor = -1;
  int64_t acceptPausedUntil = 0;
  ThrottledWarning outOfDescriptors{"out of file descriptors: new connections are closed at once"};
  ThrottledWarning slotsFull{"every connection slot is taken by a logged-in player: new connections are refused"};
  ThrottledWarning shedding{"every connection slot is taken: the oldest connection without a login made room"};

  ~Impl() { closeListeners(); }

  void closeListeners() {
    for (auto& l : listeners) ::close(l.fd);
    listeners.clear();
    for (int* fd : {&wake[0], &wake[1], &epoll, &spareDescriptor}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  bool watch(int fd, uint64_t tag, uint32_t events);
  void run();
  void handle(const epoll_event& e, int64_t now);
  void acceptAll(const Listener& l, int64_t now);
  bool makeRoom(int64_t now);
  void shedForDescriptors(const Listener& l, int64_t now);
  void pauseAccepting(bool paused);
  void readFrom(Connection& c, int64_t now);
  void writeTo(Connection& c, int64_t now);
  void updateEvents(Connection& c);
  void markActive(uint64_t id);
  int64_t serviceActive(int64_t now);
  void checkTimeouts(int64_t now);
  bool tlsHandshake(Connection& c);
  void closeConnection(uint64_t id, const char* why);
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
  impl->epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (impl->epoll < 0) throw std::runtime_error("epoll_create1: " + errnoText());
  bool watched = impl->watch(impl->wake[0], WAKE_TAG, EPOLLIN) &&
                 impl->watch(impl->accounts->completions().fd(), COMPLETIONS_TAG, EPOLLIN);
  for (size_t i = 0; i < impl->listeners.size(); ++i)
    watched = watched && impl->watch(impl->listeners[i].fd, LISTENER_TAG | i, EPOLLIN);
  if (!watched) throw std::runtime_error("epoll_ctl: " + errnoText());
  impl->budget.limit = config.outputBudget;
  impl->spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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

uint64_t GameServer::writeCount() const { return impl_ ? impl_->writes.load() : 0; }

bool GameServer::Impl::watch(int fd, uint64_t tag, uint32_t events) {
  epoll_event e{};
  e.events = events;
  e.data.u64 = tag;
  return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e) == 0;
}

void GameServer::Impl::run() {
  // The world steps at a fixed rate: the wait ends at the next step, or earlier when a
  // connection's output is due.
  int64_t nextTick = nowMs() + World::TICK_MS;
  int64_t nextDue = nextTick;
  std::vector<epoll_event> events(256);
  while (!stopping) {
    const int wait = static_cast<int>(std::clamp<int64_t>(std::min(nextTick, nextDue) - nowMs(), 0, World::TICK_MS));
    const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), wait);
    if (n < 0 && errno != EINTR) {
      log.error("epoll_wait: " + errnoText());
      break;
    }
    const int64_t now = nowMs();
    for (int i = 0; i < n; ++i) handle(events[static_cast<size_t>(i)], now);
    if (acceptPausedUntil && now >= acceptPausedUntil) pauseAccepting(false);
    if (now >= nextTick) {
      world->tick(now);
      checkTimeouts(now);
      // On time the steps keep their beat; after a stall the next one comes a period later,
      // the missed ones are not made up.
      nextTick = now - nextTick < World::TICK_MS ? nextTick + World::TICK_MS : now + World::TICK_MS;
    }
    nextDue = serviceActive(now);
    if (acceptPausedUntil) nextDue = std::min(nextDue, acceptPausedUntil);
  }
  closeAll();
}

void GameServer::Impl::handle(const epoll_event& e, int64_t now) {
  if (e.data.u64 == WAKE_TAG) {
    char drain[64];
    while (::read(wake[0], drain, sizeof drain) > 0) {
    }
    return;
  }
  if (e.data.u64 == COMPLETIONS_TAG) {
    // Work finished on the password workers and the database writer.
    world->finishCompletions();
    return;
  }
  if (e.data.u64 & LISTENER_TAG) {
    acceptAll(listeners[e.data.u64 & ~LISTENER_TAG], now);
    return;
  }
  const auto found = connections.find(e.data.u64);
  if (found == connections.end()) return;
  Connection& c = found->second;
  if (e.events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readFrom(c, now);
  if (e.events & (EPOLLHUP | EPOLLERR)) {
    c.hungUp = true;
    c.link->drop("connection lost");
  }
  if (e.events & EPOLLOUT) {
    // What waited for room goes now, whatever the pace.
    c.blocked = false;
    c.wantWrite = false;
    writeTo(c, now);
  }
  if (c.hungUp || c.link->pendingBytes() > 0 || c.link->closing()) markActive(c.id);
}

void GameServer::Impl::markActive(uint64_t id) {
  const auto found = connections.find(id);
  if (found == connections.end() || found->second.active) return;
  found->second.active = true;
  active.push_back(id);
}

// Writes what is due, closes what is done; returns when the next output falls due.
int64_t GameServer::Impl::serviceActive(int64_t now) {
  int64_t nextDue = now + World::TICK_MS;
  size_t kept = 0;
  // Closing a connection takes its player out of the world, which may wake others: they are
  // appended and served in the same pass.
  for (size_t i = 0; i < active.size(); ++i) {
    const uint64_t id = active[i];
    const auto found = connections.find(id);
    if (found == connections.end()) continue;
    Connection& c = found->second;
    if (c.link->closing() && !c.closingSince) {
      c.closingSince = now;
      updateEvents(c);
    }
    if (!c.hungUp && !c.blocked && c.link->pendingBytes() > 0 && now >= c.link->outputDueAt(now)) writeTo(c, now);
    const bool flushed = c.link->pendingBytes() == 0;
    if (c.closingSince && (flushed || c.hungUp || now - c.closingSince > CLOSE_GRACE_MS)) {
      closeConnection(id, nullptr);
      continue;
    }
    if (flushed && !c.closingSince) {
      c.active = false;
      continue;
    }
    if (c.closingSince)
      nextDue = std::min(nextDue, c.closingSince + CLOSE_GRACE_MS);
    else if (!c.blocked)
      nextDue = std::min(nextDue, c.link->outputDueAt(now));
    active[kept++] = id;
  }
  active.resize(kept);
  return nextDue;
}

void GameServer::Impl::checkTimeouts(int64_t now) {
  for (auto& [id, c] : connections) c.link->checkTimeouts(now);
  // Forget the ids of connections gone or logged in once they outnumber the open ones.
  if (byAge.size() > 2 * connections.size() + 64) {
    std::erase_if(byAge, [this](uint64_t id) {
      const auto found = connections.find(id);
      return found == connections.end() || found->second.link->loggedIn();
    });
  }
}

void GameServer::Impl::acceptAll(const Listener& l, int64_t now) {
  // A bounded number per pass: a flood of connections cannot starve the players.
  for (int round = 0; round < 64; ++round) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept4(l.fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE)
        shedForDescriptors(l, now);
      else if (errno == ECONNABORTED || errno == EPROTO || errno == EINTR)
        continue;
      else if (errno != EAGAIN && errno != EWOULDBLOCK)
        log.warn(std::string("accept: ") + errnoText());
      return;
    }
    if (connections.size() >= config.maxConnections && !makeRoom(now)) {
      slotsFull.note(log, now);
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
    c.id = nextNumber++;
    c.link = std::make_unique<ClientLink>(c.id, address, l.kind, config, log, *world, &secureRandom, now);
    c.link->shareBudget(budget);
    c.link->onActivity([this, id = c.id] { markActive(id); });
    c.events = EPOLLIN;
    if (!watch(fd, c.id, c.events)) {
      log.error("epoll_ctl: " + errnoText());
      ::close(fd);
      continue;
    }
    log.info(c.link->label() + " connected (" + l.name + ")");
    byAge.push_back(c.id);
    connections.emplace(c.id, std::move(c));
    connectionCount = connections.size();
  }
}

// Every slot is taken: the oldest connection that never logged in goes. Players that did
// are never shed; when they hold every slot, there is no room.
bool GameServer::Impl::makeRoom(int64_t now) {
  while (!byAge.empty()) {
    const uint64_t id = byAge.front();
    byAge.pop_front();
    const auto found = connections.find(id);
    if (found == connections.end() || found->second.link->loggedIn()) continue;
    shedding.note(log, now);
    closeConnection(id, "the oldest connection without a login, shed for a new one");
    return true;
  }
  return false;
}

// accept() fails for want of a descriptor and the connection would wait in the queue,
// waking the loop again at once: give up the spare to take it and close it, then let the
// listeners rest for a moment.
void GameServer::Impl::shedForDescriptors(const Listener& l, int64_t now) {
  if (spareDescriptor >= 0) ::close(spareDescriptor);
  const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) ::close(fd);
  spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  outOfDescriptors.note(log, now);
  acceptPausedUntil = now + ACCEPT_PAUSE_MS;
  pauseAccepting(true);
}

void GameServer::Impl::pauseAccepting(bool paused) {
  for (size_t i = 0; i < listeners.size(); ++i) {
    if (paused)
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, listeners[i].fd, nullptr);
    else
      watch(listeners[i].fd, LISTENER_TAG | i, EPOLLIN);
  }
  if (!paused) acceptPausedUntil = 0;
}

bool GameServer::Impl::tlsHandshake(Connection& c) {
  const int rc = SSL_do_handshake(c.ssl);
  if (rc == 1) {
    c.handshaking = false;
    c.wantWrite = false;
    updateEvents(c);
    return true;
  }
  const int err = SSL_get_error(c.ssl, rc);
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    c.wantWrite = err == SSL_ERROR_WANT_WRITE;
    updateEvents(c);
    return false;
  }
  char reason[256] = "connection closed";
  if (const unsigned long e = ERR_get_error()) ERR_error_string_n(e, reason, sizeof reason);
  ERR_clear_error();
  c.link->drop(std::string("TLS handshake failed: ") + reason);
  return false;
}

void GameServer::Impl::readFrom(Connection& c, int64_t now) {
  if (c.closingSince || c.link->closing()) return;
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
          updateEvents(c);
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

// Everything the link queued, in as few writes as the socket allows.
void GameServer::Impl::writeTo(Connection& c, int64_t now) {
  if (c.handshaking) {
    if (!tlsHandshake(c)) return;
  }
  c.link->writing(now);
  while (c.link->pendingBytes() > 0) {
    const auto out = c.link->pendingOutput();
    ssize_t n;
    ++writes;
    if (c.ssl) {
      n = SSL_write(c.ssl, out.data(), static_cast<int>(std::min<size_t>(out.size(), 1 << 20)));
      if (n <= 0) {
        const int err = SSL_get_error(c.ssl, static_cast<int>(n));
        if (err == SSL_ERROR_WANT_WRITE || err == SSL_ERROR_WANT_READ) {
          c.blocked = true;
          updateEvents(c);
          return;
        }
        ERR_clear_error();
        c.link->drop("connection lost while sending");
        c.link->wrote(out.size());
        return;
      }
    } else {
      n = ::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        c.blocked = true;
        updateEvents(c);
        return;
      }
      if (n < 0) {
        c.link->drop("connection lost while sending: " + errnoText());
        c.link->wrote(out.size());
        return;
      }
    }
    c.link->wrote(static_cast<size_t>(n));
    if (static_cast<size_t>(n) < out.size()) {
      // The socket is full: the rest waits until it has room.
      c.blocked = true;
      updateEvents(c);
      return;
    }
  }
  updateEvents(c);
}

// Reading stops once the link is closing; writability is watched only while bytes wait.
void GameServer::Impl::updateEvents(Connection& c) {
  const uint32_t events = (c.closingSince || c.link->closing() ? 0u : EPOLLIN) |
                          (c.blocked || c.wantWrite ? EPOLLOUT : 0u);
  if (events == c.events) return;
  epoll_event e{};
  e.events = events;
  e.data.u64 = c.id;
  ::epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &e);
  c.events = events;
}

void GameServer::Impl::closeConnection(uint64_t id, const char* why) {
  const auto found = connections.find(id);
  if (found == connections.end()) return;
  Connection& c = found->second;
  if (why) c.link->drop(why);
  log.debug(c.link->label() + " closed");
  if (c.ssl) {
    SSL_shutdown(c.ssl);
    SSL_free(c.ssl);
  }
  ::close(c.fd);  // leaves the epoll set with it
  // The link's destructor takes the player out of the world, which may queue messages for
  // others: the connection is gone from the table first.
  auto link = std::move(c.link);
  connections.erase(found);
  link.reset();
  connectionCount = connections.size();
}

void GameServer::Impl::closeAll() {
  while (!connections.empty()) closeConnection(connections.begin()->first, "server stopping");
  saved = accounts->store().flush();
  if (saved)
    log.info("stopped; accounts saved");
  else
    log.error("stopped; the accounts could NOT all be saved");
}

}  // namespace kvo::server

/*
 * Simulates many players on a loopback server and measures how long a walker's move takes to reach
 * the others. Each thread started by start() owns a fixed share of the clients: it connects them,
 * lets onFrame lead them step by step into the world, and has act() produce traffic during the
 * Play phase. A move carries its sequence number in x, by which a receiver finds the send time in
 * the mover's log. indexCharacters must run after the characters have their ids and before the
 * phase leaves Setup; latencies() belongs after join.
 */
#include "LoadClients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "wire/Commands.h"
#include "wire/Framing.h"
#include "wire/messages/Login.h"
#include "wire/messages/MapInfo.h"
#include "wire/messages/Play.h"

namespace kvo::load {

namespace {

namespace toClient = cmd::toClient;
namespace toServer = cmd::toServer;
using Step = LoadClient::Step;

// Receivers subtract this again, so x = 47 means move 7. The sum must fit an int16_t, which limits
// the sequence number to 32727.
constexpr int16_t FIRST_X = 40;        // a move's x is FIRST_X + its sequence number
constexpr int LOGINS_AT_ONCE = 16;     // per thread, so the listen backlog never overflows
constexpr int64_t CHAT_EVERY_US = 200;  // a chatter's pace: far above any rate limit

}  // namespace

// A steady clock does not jump when the system time is set, and all threads share it, so a send
// time from one can be subtracted from a receive time in another.
int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

LoadRun::LoadRun(const LoadSettings& settings, const std::vector<Role>& roles) : settings_(settings) {
  for (size_t i = 0; i < roles.size(); ++i) {
    auto c = std::make_unique<LoadClient>();
    c->index = static_cast<int>(i);
    c->role = roles[i];
    c->receivedFrom.assign(roles.size(), 0);
    clients_.push_back(std::move(c));
    // Logs share the index of their client. Only a walker's gets room for timestamps; an empty one
    // tells onFrame that the sender is not measured.
    movers_.push_back(std::make_unique<MoverLog>(roles[i] == Role::Walker ? static_cast<size_t>(settings.maxMoves) : 0));
  }
  // One list per thread, so samples are added without a lock.
  latencies_.resize(static_cast<size_t>(settings.threads));
}

LoadRun::~LoadRun() {
  // The threads must have ended before the sockets are closed, or they would go on using
  // descriptors that are gone.
  setPhase(Phase::Stop);
  join();
  for (auto& c : clients_)
    if (c->fd >= 0) ::close(c->fd);
}

void LoadRun::start() {
  for (int t = 0; t < settings_.threads; ++t) threads_.emplace_back([this, t] { runThread(t); });
}

void LoadRun::join() {
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

// Builds a direct table from character id to client index, with -1 in the gaps: ids 7 and 9 for
// clients 0 and 1 give ten entries, of which [7] = 0 and [9] = 1. The threads read it without a
// lock once the phase is past Setup.
void LoadRun::indexCharacters() {
  int32_t top = 0;
  for (const auto& c : clients_) top = std::max(top, c->charId);
  byCharacter_.assign(static_cast<size_t>(top) + 1, -1);
  for (const auto& c : clients_)
    if (c->charId > 0) byCharacter_[static_cast<size_t>(c->charId)] = c->index;
}

// Samples come grouped by thread, not in order of time. The copy takes no lock, so no thread may
// still be adding.
std::vector<int64_t> LoadRun::latencies() const {
  std::vector<int64_t> all;
  for (const auto& part : latencies_) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void LoadRun::runThread(int t) {
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<LoadClient*> mine, waiting;
  // With 4 threads, thread 1 takes clients 1, 5, 9 and so on. onFrame picks the latency list by
  // the same remainder, so both must change together.
  for (size_t i = static_cast<size_t>(t); i < clients_.size(); i += static_cast<size_t>(settings_.threads)) {
    mine.push_back(clients_[i].get());
    waiting.push_back(clients_[i].get());
  }
  // Clients are taken from the back, so reversing connects them in index order.
  std::reverse(waiting.begin(), waiting.end());
  std::vector<epoll_event> events(256);
  int loggingIn = 0;
  while (phase_.load(std::memory_order_acquire) != Phase::Stop) {
    while (!waiting.empty() && loggingIn < LOGINS_AT_ONCE) {
      LoadClient& c = *waiting.back();
      waiting.pop_back();
      if (connectClient(c, epoll) && c.role != Role::Idle) ++loggingIn;
    }
    // The 2 ms limit lets the loop below run even when nothing arrives, since paced actions and
    // unsent output do not wake epoll here.
    const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 2);
    for (int i = 0; i < n; ++i) {
      LoadClient& c = *clients_[events[static_cast<size_t>(i)].data.u32];
      const bool before = c.step == Step::InWorld || c.step == Step::Closed;
      onReadable(c, nowUs());
      const bool after = c.step == Step::InWorld || c.step == Step::Closed;
      if (!before && after) --loggingIn;
      // From here on this client's socket is no longer read, so what the server sends it piles up.
      // It can still send through act().
      if (c.role == Role::Silent && c.step == Step::InWorld) ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    }
    for (LoadClient* c : mine) {
      if (c->step == Step::InWorld) act(*c, nowUs());
      if (!c->out.empty()) flush(*c);
    }
  }
  ::close(epoll);
}

bool LoadRun::connectClient(LoadClient& c, int epoll) {
  c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(settings_.port));
  ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  // The socket is still blocking here, so the result of connect is final; non-blocking mode is set
  // only afterwards.
  if (c.fd < 0 || ::connect(c.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    fail(c, std::string("connect: ") + std::strerror(errno));
    return false;
  }
  const int one = 1;
  ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(c.fd, F_SETFL, ::fcntl(c.fd, F_GETFL) | O_NONBLOCK);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u32 = static_cast<uint32_t>(c.index);
  ::epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &e);
  // Put together by hand instead of through send(), because the scrambler has no key until the
  // answer to this request arrives.
  const uint8_t keyRequest[3] = {static_cast<uint8_t>(cmd::GET_KEY), 0, 0};
  c.out.assign(keyRequest, keyRequest + 3);
  c.step = Step::Key;
  flush(c);
  return true;
}

// Reads until the socket is empty. The time was taken by the caller before the first recv, so all
// frames handled in one call share it and the decoding of earlier frames does not add to the
// latency of later ones.
void LoadRun::onReadable(LoadClient& c, int64_t nowUs) {
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      if (c.step != Step::Closed) fail(c, n == 0 ? "closed by the server" : std::strerror(errno));
      return;
    }
    c.decoder.feed(buffer, static_cast<size_t>(n));
    try {
      // One frame at a time: the key from the key message applies to the bytes after it.
      while (c.step != Step::Closed) {
        auto f = c.decoder.next();
        if (!f) break;
        onFrame(c, *f, nowUs);
      }
    } catch (const std::exception& e) {
      // A malformed frame costs only this client; an exception leaving the thread function would
      // end the whole process.
      fail(c, e.what());
      return;
    }
  }
}

// Each case waits for one answer, moves the step on and sends the next request. Apart from the key
// step, where any other command is a failure, unrelated frames are skipped, since the server may
// send them in between.
void LoadRun::onFrame(LoadClient& c, Frame& f, int64_t nowUs) {
  using namespace messages;
  switch (c.step) {
    case Step::Key:
      if (f.command != cmd::GET_KEY) return fail(c, "no key message");
      c.scrambler.setKey(chainKey(parseKeyMessage(f.payload).key));
      // An idle client stops after the key exchange: it counts as ready and is marked InWorld
      // without ever logging in.
      if (c.role == Role::Idle) {
        c.step = Step::InWorld;
        ++ready_;
        return;
      }
      c.step = Step::Guest;
      return send(c, toServer::GUEST_LOGIN, encode(GuestLogin{""}));
    case Step::Guest:
      if (f.command != toClient::GUEST_ACCOUNT) return;
      c.step = Step::Versions;
      return send(c, cmd::NOT_LOGIN,
                  encodeSub(toServer::notLogin::LOGIN, LoginRequest{myReader(f.payload).readUTF(), "", "load", 1}));
    case Step::Versions:
      if (f.command == toClient::LOGIN_ANSWER) return fail(c, "login refused");
      // The first payload byte selects the sub-message, so the empty check has to come before it
      // is read.
      if (f.command != cmd::NOT_MAP || f.payload.empty() || f.payload[0] != toClient::notMap::DATA_VERSIONS) return;
      c.step = Step::NoCharacter;
      return send(c, cmd::NOT_MAP, {toServer::notMap::CLIENT_OK});
    case Step::NoCharacter:
      if (f.command != toClient::NO_CHARACTER) return;
      c.step = Step::CharacterList;
      // The index makes the name unique within a run: client 7 becomes "Tải 100007" with 7 % 3 = 1
      // as the second field.
      return send(c, cmd::NOT_MAP,
                  encodeSub(toServer::notMap::CREATE_CHAR,
                            CreateCharacter{"Tải " + std::to_string(100000 + c.index), static_cast<int8_t>(c.index % 3), 0}));
    case Step::CharacterList: {
      if (f.command == toClient::ALERT) return fail(c, "character refused: " + myReader(f.payload).readUTF());
      if (f.command != toClient::CHAR_LIST) return;
      // at(0) throws on an empty list, which onReadable turns into a failure of this client.
      c.charId = decodeWhole<CharacterList>(f.payload).characters.at(0).playerID;
      c.step = Step::Entering;
      myWriter w;
      w.writeInt(c.charId);
      return send(c, toServer::FINISH_UPDATE, *w.getData());
    }
    case Step::Entering: {
      if (f.command != toClient::MAP_ENTRY) return;
      const auto entry = decodeWhole<MapEntry>(f.payload, LongWidth::Eight);
      c.mapId = entry.mapID;
      c.zone = entry.zoneID;
      c.groundY = entry.info.cy;
      c.step = Step::InWorld;
      ++ready_;
      return;
    }
    case Step::InWorld: {
      // Moves seen during Setup are dropped, because byCharacter_ may not be filled yet.
      if (f.command != toClient::CHAR_MOVE || phase_.load(std::memory_order_acquire) == Phase::Setup) return;
      const auto move = decodeWhole<CharacterMove>(f.payload);
      if (move.charId <= 0 || static_cast<size_t>(move.charId) >= byCharacter_.size()) return;
      const int mover = byCharacter_[static_cast<size_t>(move.charId)];
      const int seq = move.x - FIRST_X;
      // Leaves out characters that are not ours, positions outside the numbered range and senders
      // without a log, so the lookups below stay in bounds.
      if (mover < 0 || seq < 0 || seq >= settings_.maxMoves || movers_[static_cast<size_t>(mover)]->sentAtUs.empty()) return;
      ++c.receivedFrom[static_cast<size_t>(mover)];
      const int64_t sent = movers_[static_cast<size_t>(mover)]->sentAtUs[static_cast<size_t>(seq)].load(std::memory_order_relaxed);
      latencies_[static_cast<size_t>(c.index % settings_.threads)].push_back(nowUs - sent);
      return;
    }
    default:
      return;
  }
}

void LoadRun::act(LoadClient& c, int64_t nowUs) {
  if (phase_.load(std::memory_order_acquire) != Phase::Play || nowUs < c.nextActionUs) return;
  if (c.role == Role::Walker) {
    MoverLog& log = *movers_[static_cast<size_t>(c.index)];
    const int seq = log.sent.load(std::memory_order_relaxed);
    if (seq >= settings_.maxMoves) return;
    // The first call only sets the start. At 10 moves a second the period is 100000 µs, so client
    // 48 begins 100000 * 48 / 97 = 49484 µs later.
    if (c.nextActionUs == 0) {
      // Spread the first moves over one period, so the walkers do not step in lockstep.
      c.nextActionUs = nowUs + static_cast<int64_t>(1e6 / settings_.movesPerSecond) * (c.index % 97) / 97;
      return;
    }
    // Counted from the planned time, not from now, so delays do not add up: a move due at 500000
    // but sent at 503000 is still followed by one due at 600000.
    c.nextActionUs += static_cast<int64_t>(1e6 / settings_.movesPerSecond);
    // Stored before the move is sent, or a fast receiver could find the slot still unset.
    log.sentAtUs[static_cast<size_t>(seq)].store(nowUs, std::memory_order_relaxed);
    log.sent.store(seq + 1, std::memory_order_relaxed);
    // Only the first move gives y, the ground height from the map entry; later ones change x
    // alone.
    const std::optional<int16_t> y = seq == 0 ? std::optional<int16_t>(c.groundY) : std::nullopt;
    send(c, toServer::CHAR_MOVE, messages::encode(messages::MoveRequest{0, static_cast<int16_t>(FIRST_X + seq), y}));
  } else if (c.role == Role::Silent && settings_.silentAsksPerSecond > 0) {
    // Counted from now, unlike the walker's schedule, so missed requests are not made up for.
    c.nextActionUs = nowUs + static_cast<int64_t>(1e6 / settings_.silentAsksPerSecond);
    send(c, cmd::NOT_MAP, {toServer::notMap::MAP_TEMPLATES});
  } else if (c.role == Role::Chatter && c.out.empty()) {
    // The empty-output condition above keeps the queue from growing when the server stops reading.
    // The pause is a minimum, as a round of the thread may take longer.
    c.nextActionUs = nowUs + CHAT_EVERY_US;
    send(c, toServer::CHAT, [] {
      myWriter w;
      w.writeUTF(std::string(150, 'a'));
      return *w.getData();
    }());
  }
}

void LoadRun::send(LoadClient& c, int8_t command, const std::vector<int8_t>& payload) {
  appendFrame(c.out, command, payload, c.scrambler, Direction::ToServer);
  flush(c);
}

// Drops what the kernel accepted and offers the rest again. When the socket is full the remainder
// stays in out, in order, and runThread calls this again on its next round.
void LoadRun::flush(LoadClient& c) {
  while (!c.out.empty() && c.step != Step::Closed) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // tried again on the next round
    if (n < 0) return fail(c, std::string("send: ") + std::strerror(errno));
    c.out.erase(c.out.begin(), c.out.begin() + n);
  }
}

// The first error is the one kept. A client lost after reaching InWorld was already counted in
// ready_, so it is not added to failed_. The descriptor stays open until the destructor closes it.
void LoadRun::fail(LoadClient& c, const std::string& why) {
  if (c.step == Step::Closed) return;
  if (c.step != Step::InWorld) ++failed_;
  c.error = why;
  c.step = Step::Closed;
  c.out.clear();
}

}  // namespace kvo::load

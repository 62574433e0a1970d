// Accounts under load, on loopback against an in-process server with the real PBKDF2 cost
// (100,000 rounds) and 100,000 accounts in its database. Each benchmark is bounded by the
// benchmark's own time and stops by itself.
// Every client keeps under the server's per-client request limit (50 a second), as a real
// one does: a client over it has its requests ignored.
//   BM_Ping: a bystander's move and ping round trip on a quiet server, the baseline of the
//     run.
//   BM_GuestCreation: one new guest (created, made durable, answered); counters give the
//     bystanders' round trips meanwhile (p50, p99, max).
//   BM_MoveDuringWrongPasswordFlood/N: a bystander's move and ping round trip while four
//     connections send wrong passwords in batches of ten (over the request limit: dropped,
//     they come back), with the throttle off (arg 0: the hash workers stay saturated) or on
//     (arg 1).
//   BM_RefusedLogin/N: the answer to a refused login, for an unknown account (0) and a wrong
//     password (1): the two must not tell apart.
//   BM_RegistrationsOnAFullDisk: with KVO_FULL_DISK_DIR naming a small file system (a
//     size-limited tmpfs), registrations until it is full; the database files are then
//     copied as a kill -9 would leave them and every confirmed registration is looked for
//     in the copy. Counters: confirmed, refused, lost (must be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AccountDb.h"
#include "GameServer.h"
#include "server/client/GameSteps.h"
#include "server/client/ServerFixture.h"
#include "wire/messages/Login.h"

namespace {

using namespace kvo;
using Clock = std::chrono::steady_clock;
namespace toClient = cmd::toClient;

constexpr size_t SEEDED_ACCOUNTS = 100000;
// Between two requests of one client: 40 a second, under the server's limit of 50.
constexpr auto CLIENT_GAP = std::chrono::milliseconds(25);
// Bystanders take turns, so that their round trips together sample the loop 4 times as often.
constexpr int BYSTANDERS = 4;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void reportQuantiles(benchmark::State& state, std::vector<double> samples, const std::string& prefix) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
  state.counters[prefix + "p50_ms"] = at(0.5);
  state.counters[prefix + "p99_ms"] = at(0.99);
  state.counters[prefix + "max_ms"] = samples.back();
}

// Players in the world whose round trips measure the loop. They take turns, each keeping
// CLIENT_GAP between its round trips; in the background (start/stop) on a thread of their own.
struct Bystanders {
  struct Player {
    std::unique_ptr<test::TestClient> client;
    test::Entered entered;
  };
  std::vector<Player> players;
  std::vector<double> samples;
  std::atomic<bool> running{false};
  std::thread thread;

  explicit Bystanders(int port) {
    for (int i = 0; i < BYSTANDERS; ++i) {
      Player p{std::make_unique<test::TestClient>(test::Wire::Tcp, port), {}};
      test::loginAsGuest(*p.client);
      // Benchmarks run more than once on one database: a name of its own each time.
      static int made = 0;
      p.entered = test::createAndEnter(*p.client, "Người Xem " + std::to_string(++made), 1);
      players.push_back(std::move(p));
    }
  }
  // One move and the ping after it: the move has been handled when the answer is back. Then
  // the pause that keeps each player under its request limit.
  double roundTrip(int step) {
    Player& p = players[static_cast<size_t>(step) % players.size()];
    const auto start = Clock::now();
    p.client->move(static_cast<int16_t>(100 + step % 200), p.entered.map.info.cy);
    p.client->sync();
    const double took = ms(Clock::now() - start);
    p.client->skipped().clear();
    std::this_thread::sleep_for(CLIENT_GAP / BYSTANDERS);
    return took;
  }
  void start() {
    running = true;
    thread = std::thread([this] {
      for (int i = 0; running; ++i) samples.push_back(roundTrip(i));
    });
  }
  void stop(benchmark::State& state) {
    running = false;
    thread.join();
    reportQuantiles(state, samples, "bystander_");
  }
};

// A data dir whose database holds SEEDED_ACCOUNTS guest accounts, made once per process.
const std::filesystem::path& seededDir() {
  static const std::filesystem::path dir = [] {
    auto d = test::freshDataDir("accounts-load");
    server::AccountSnapshot snapshot;
    for (size_t i = 1; i <= SEEDED_ACCOUNTS; ++i)
      snapshot.accounts.push_back({static_cast<int64_t>(i), "khach" + std::to_string(1000000000 + i), true, {}});
    server::AccountDb(d / "accounts.db").importSnapshot(snapshot, "seed");
    return d;
  }();
  return dir;
}

struct LoadServer {
  server::GameServer server;
  server::BoundPorts ports;
  explicit LoadServer(server::ServerConfig config) {
    config.bindAddress = "127.0.0.1";
    config.tcpPort = 0;
    config.wsPort = -1;
    config.logLevel = server::LogLevel::Error;
    ports = server.start(config);
  }
};

server::ServerConfig seededConfig() {
  server::ServerConfig c;
  c.dataDir = seededDir();
  return c;
}

void BM_Ping(benchmark::State& state) {
  LoadServer s(seededConfig());
  Bystanders b(s.ports.tcp);
  int step = 0;
  std::vector<double> samples;
  for (auto _ : state) {
    samples.push_back(b.roundTrip(step++));
    state.SetIterationTime(samples.back() / 1000);
  }
  reportQuantiles(state, samples, "");
}
BENCHMARK(BM_Ping)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_GuestCreation(benchmark::State& state) {
  LoadServer s(seededConfig());
  Bystanders b(s.ports.tcp);
  test::TestClient c(test::Wire::Tcp, s.ports.tcp);
  b.start();
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    c.sendMessage(cmd::toServer::GUEST_LOGIN, messages::GuestLogin{""});
    c.waitFor(toClient::GUEST_ACCOUNT);
    samples.push_back(ms(Clock::now() - start));
    state.SetIterationTime(samples.back() / 1000);
    std::this_thread::sleep_for(CLIENT_GAP);
  }
  b.stop(state);
  reportQuantiles(state, samples, "");
}
BENCHMARK(BM_GuestCreation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_MoveDuringWrongPasswordFlood(benchmark::State& state) {
  server::ServerConfig config = seededConfig();
  if (state.range(0) == 0) config.loginThrottle.freeFailures = 1 << 30;
  LoadServer s(config);
  {
    test::TestClient owner(test::Wire::Tcp, s.ports.tcp);
    owner.registerAccount("chu@mail.vn", "dung-roi");
    owner.waitFor(toClient::LOGIN_ANSWER, -1, 10000);
  }
  Bystanders b(s.ports.tcp);
  std::atomic<bool> flooding{true};
  std::atomic<int> answers{0}, dropped{0};
  std::vector<std::thread> attackers;
  for (int a = 0; a < 4; ++a)
    attackers.emplace_back([&, a] {
      // The server drops a client that keeps sending over its request limit: the attacker
      // comes back on a new connection.
      while (flooding) {
        try {
          test::TestClient c(test::Wire::Tcp, s.ports.tcp);
          while (flooding) {
            for (int k = 0; k < 10; ++k) c.login(a % 2 ? "chu@mail.vn" : "khong-co@mail.vn", "sai-" + std::to_string(k));
            if (c.next(300)) ++answers;
          }
        } catch (const std::exception&) {
          ++dropped;
        }
      }
    });
  int step = 0;
  std::vector<double> samples;
  for (auto _ : state) {
    const double t = b.roundTrip(step++);
    samples.push_back(t);
    state.SetIterationTime(t / 1000);
  }
  flooding = false;
  for (auto& t : attackers) t.join();
  reportQuantiles(state, samples, "");
  state.counters["wrong_answers"] = answers.load();
  state.counters["attackers_dropped"] = dropped.load();
}
BENCHMARK(BM_MoveDuringWrongPasswordFlood)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// A refused login's answer time: arg 0 an unknown account, arg 1 a wrong password.
void BM_RefusedLogin(benchmark::State& state) {
  server::ServerConfig config = seededConfig();
  config.loginThrottle.freeFailures = 1 << 30;
  LoadServer s(config);
  test::TestClient c(test::Wire::Tcp, s.ports.tcp);
  c.registerAccount("co-that@mail.vn", "dung-roi");
  c.waitFor(toClient::LOGIN_ANSWER, -1, 10000);
  const std::string user = state.range(0) == 0 ? "khong-co@mail.vn" : "co-that@mail.vn";
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    c.login(user, "sai-roi");
    c.waitFor(toClient::LOGIN_ANSWER, -1, 10000);
    samples.push_back(ms(Clock::now() - start));
    state.SetIterationTime(samples.back() / 1000);
    std::this_thread::sleep_for(CLIENT_GAP);
  }
  reportQuantiles(state, samples, "");
}
BENCHMARK(BM_RefusedLogin)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RegistrationsOnAFullDisk(benchmark::State& state) {
  const char* tiny = std::getenv("KVO_FULL_DISK_DIR");
  if (!tiny) {
    state.SkipWithError("set KVO_FULL_DISK_DIR to a small file system (a size-limited tmpfs)");
    return;
  }
  for (auto _ : state) {
    const std::filesystem::path dir = std::filesystem::path(tiny) / "data";
    std::filesystem::remove_all(dir);
    server::ServerConfig config;
    config.dataDir = dir;
    config.pbkdf2Iterations = 1000;
    LoadServer s(config);
    std::vector<std::string> confirmed;
    int refused = 0;
    test::TestClient c(test::Wire::Tcp, s.ports.tcp);
    for (int i = 0; i < 100000 && refused < 50; ++i) {
      const std::string user = "09" + std::to_string(10000000 + i);
      c.registerAccount(user, "mat-khau");
      const auto answer = test::decodeFrame<messages::LoginAnswer>(c.waitFor(toClient::LOGIN_ANSWER, -1, 10000));
      if (answer.ok)
        confirmed.push_back(user);
      else
        ++refused;
    }
    // What a kill -9 leaves: the files as they are on the disk now.
    const auto copy = test::freshDataDir("full-disk-copy");
    for (const char* name : {"accounts.db", "accounts.db-wal"})
      if (std::filesystem::exists(dir / name)) std::filesystem::copy_file(dir / name, copy / name);
    size_t lost = 0;
    {
      server::AccountDb db(copy / "accounts.db");
      const auto rows = db.load().accounts;
      for (const auto& user : confirmed)
        lost += std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.name == user; }) ? 1 : 0;
    }
    std::filesystem::remove_all(copy);
    s.server.stop();
    std::filesystem::remove_all(dir);
    state.counters["confirmed"] = static_cast<double>(confirmed.size());
    state.counters["refused"] = refused;
    state.counters["lost"] = static_cast<double>(lost);
  }
}
BENCHMARK(BM_RegistrationsOnAFullDisk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

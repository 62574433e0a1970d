// server_load: a bounded loopback load on a kovara-server of its own (a child process, so
// its CPU time and memory are its own). Clients log in as new guests and enter the world;
// then, for --seconds, walkers move at --rate moves a second, silent clients never read
// again and chatters say lines as fast as their sockets take them. Every move a client
// receives is matched to the moment its mover sent it.
//
//   server_load --clients 1000                      fan-out latency, losses, CPU
//   server_load --clients 100 --silent 600 --chatters 3 --silent-asks 40
//                                                   memory under clients that never read
//   server_load --idle 300 --fd-limit 128           CPU at rest when out of descriptors
//
// Prints one line of figures; exits 1 when clients could not log in or moves were lost.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "LoadClients.h"
#include "server/client/ServerProcess.h"

namespace {

using namespace kvo;
using load::Role;

struct Options {
  int clients = 100, silent = 0, chatters = 0, idle = 0;
  double seconds = 10, rate = 5, silentAsks = 0;
  int threads = 4, fdLimit = 0;
  std::string sendInterval;
  bool dropReasons = false;
  std::string server = KVO_SERVER_EXE;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--clients") o.clients = std::stoi(value);
    else if (flag == "--silent") o.silent = std::stoi(value);
    else if (flag == "--chatters") o.chatters = std::stoi(value);
    else if (flag == "--idle") o.idle = std::stoi(value);
    else if (flag == "--seconds") o.seconds = std::clamp(std::stod(value), 1.0, 120.0);
    else if (flag == "--rate") o.rate = std::clamp(std::stod(value), 0.1, 50.0);
    else if (flag == "--silent-asks") o.silentAsks = std::clamp(std::stod(value), 0.0, 1000.0);
    else if (flag == "--threads") o.threads = std::clamp(std::stoi(value), 1, 32);
    else if (flag == "--fd-limit") o.fdLimit = std::stoi(value);
    else if (flag == "--send-interval") o.sendInterval = value;
    else if (flag == "--server") o.server = value;
    else if (flag == "--drop-reasons") o.dropReasons = value == "1";
    else return false;
  }
  return argc % 2 == 1 && o.clients + o.silent + o.chatters + o.idle <= 20000;
}

// Every client is a socket here and one in the server: as many as the hard limit allows.
void raiseDescriptorLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

double percentileMs(std::vector<int64_t>& us, double p) {
  if (us.empty()) return 0;
  const size_t at = std::min(us.size() - 1, static_cast<size_t>(p * static_cast<double>(us.size())));
  std::nth_element(us.begin(), us.begin() + static_cast<long>(at), us.end());
  return static_cast<double>(us[at]) / 1000.0;
}

struct Deliveries {
  long expected = 0, received = 0, lost = 0;
  int zones = 0, dropped = 0, walkersDropped = 0;
};

// What each reading client still connected should have got: every move of every walker in
// its map and zone. Clients the server dropped (they show it by a closed socket) are counted
// apart.
Deliveries count(const load::LoadRun& run) {
  Deliveries d;
  std::map<std::pair<int, int>, std::vector<int>> zones;
  for (const auto& c : run.clients())
    if (c->mapId >= 0) zones[{c->mapId, c->zone}].push_back(c->index);
  d.zones = static_cast<int>(zones.size());
  for (const auto& c : run.clients()) {
    if (c->role == Role::Idle) continue;
    const bool dropped = c->step == load::LoadClient::Step::Closed;
    d.dropped += dropped;
    d.walkersDropped += dropped && c->role == Role::Walker;
    if (c->role == Role::Silent || c->mapId < 0 || dropped) continue;
    for (int other : zones[{c->mapId, c->zone}]) {
      if (other == c->index) continue;
      const long sent = run.movers()[static_cast<size_t>(other)]->sent.load();
      const long got = c->receivedFrom[static_cast<size_t>(other)];
      d.expected += sent;
      d.received += std::min(got, sent);
      d.lost += std::max(0L, sent - got);
    }
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: server_load [--clients N] [--silent N] [--chatters N] [--idle N] [--seconds S] [--rate R]\n"
                 "                   [--silent-asks R] [--threads T] [--fd-limit N] [--send-interval MS]\n"
                 "                   [--server PATH] [--drop-reasons 1]\n");
    return 2;
  }
  raiseDescriptorLimit();
  std::random_device rd;
  const auto dataDir = std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
                       ("kvo-load-" + std::to_string(rd()));
  std::filesystem::create_directories(dataDir);
  std::vector<std::string> args = {"--log-level", o.dropReasons ? "info" : "error"};
  if (!o.sendInterval.empty()) args.insert(args.end(), {"--send-interval", o.sendInterval});
  int status = 0;
  {
    test::ServerProcess server({o.server, dataDir, args, o.fdLimit, o.dropReasons});
    std::vector<Role> roles;
    roles.insert(roles.end(), static_cast<size_t>(o.clients), Role::Walker);
    roles.insert(roles.end(), static_cast<size_t>(o.silent), Role::Silent);
    roles.insert(roles.end(), static_cast<size_t>(o.chatters), Role::Chatter);
    roles.insert(roles.end(), static_cast<size_t>(o.idle), Role::Idle);
    // Mixed, so that every zone holds some of each.
    std::shuffle(roles.begin(), roles.end(), std::mt19937(7));
    const int total = static_cast<int>(roles.size());
    load::LoadSettings settings;
    settings.port = server.tcpPort();
    settings.movesPerSecond = o.rate;
    settings.silentAsksPerSecond = o.silentAsks;
    settings.maxMoves = static_cast<int>(o.seconds * o.rate) + 2;
    settings.threads = o.threads;
    load::LoadRun run(settings, roles);

    // Set-up: until everyone is in, or nobody got in for 3 s (connections the server cannot
    // take), and never longer than two minutes.
    const int64_t setupStart = load::nowUs();
    run.start();
    int lastReady = -1;
    int64_t lastChange = setupStart;
    while (run.ready() + run.failed() < total && load::nowUs() - setupStart < 120'000'000 &&
           load::nowUs() - lastChange < 3'000'000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (run.ready() != lastReady) {
        lastReady = run.ready();
        lastChange = load::nowUs();
      }
    }
    const int failedBefore = run.failed();
    const double setupSeconds = static_cast<double>(load::nowUs() - setupStart) / 1e6;
    run.indexCharacters();

    const double cpuBefore = server.cpuSeconds();
    const int64_t playStart = load::nowUs();
    run.setPhase(load::Phase::Play);
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    const double cpu = server.cpuSeconds() - cpuBefore;
    const double wall = static_cast<double>(load::nowUs() - playStart) / 1e6;
    run.setPhase(load::Phase::Drain);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // what was sent last arrives
    const size_t rss = server.rssKb(), peak = server.peakRssKb();
    run.setPhase(load::Phase::Stop);
    run.join();

    const Deliveries d = count(run);
    const int failedDuring = run.failed() - failedBefore;
    auto latencies = run.latencies();
    const double p50 = percentileMs(latencies, 0.50), p99 = percentileMs(latencies, 0.99);
    const double max = latencies.empty() ? 0 : static_cast<double>(*std::max_element(latencies.begin(), latencies.end())) / 1000;
    const double cpuShare = 100 * cpu / wall;
    std::printf(
        "clients %d (walkers %d, silent %d, chatters %d, idle %d), in %d after %.1f s, failed %d (%d while playing), "
        "dropped %d (walkers %d), zones %d; "
        "moves delivered %ld of %ld, lost %ld; fan-out ms p50 %.2f p99 %.2f max %.2f; server CPU %.1f%% of a core "
        "(%.2f%% per 100 walkers); RSS %zu MiB, peak %zu MiB\n",
        total, o.clients, o.silent, o.chatters, o.idle, run.ready(), setupSeconds, run.failed(), failedDuring, d.dropped, d.walkersDropped, d.zones,
        d.received, d.expected, d.lost, p50, p99, max, cpuShare, o.clients ? cpuShare * 100 / o.clients : 0.0,
        rss / 1024, peak / 1024);
    for (const auto& c : run.clients())
      if (!c->error.empty()) {
        std::printf("first client error: #%d %s\n", c->index, c->error.c_str());
        break;
      }
    if (o.dropReasons) {
      // Why the server dropped clients, by reason (numbers in a reason do not count).
      std::map<std::string, int> reasons;
      for (auto line : server.logLines(" dropped: ")) {
        line = line.substr(line.find(" dropped: ") + 10);
        line.erase(std::remove_if(line.begin(), line.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) || ch == '\n'; }), line.end());
        ++reasons[line];
      }
      for (const auto& [reason, n] : reasons) std::printf("  %5d dropped: %s\n", n, reason.c_str());
    }
    if (d.lost > 0 || d.walkersDropped > 0 || (o.idle == 0 && run.failed() > 0)) status = 1;
  }
  std::filesystem::remove_all(dataDir);
  return status;
}

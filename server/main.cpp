// kovara-server: the local game server of Kovara Online.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <pthread.h>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "GameServer.h"

int main(int argc, char** argv) {
  using namespace kvo::server;
  const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "kovara-server: %s (see --help)\n", line.error.c_str());
    return 2;
  }
  // Every client takes a descriptor: use what the hard limit allows.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  // The signals are taken by sigwait below, not by whichever thread happens to run.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  GameServer server;
  try {
    const BoundPorts ports = server.start(line.config);
    std::printf("kovara-server: tcp %d, %s %d, download %d\n", ports.tcp, line.config.tlsEnabled() ? "wss" : "ws",
                ports.ws, ports.download);
    if (!server.certificatePath().empty())
      std::printf("kovara-server: TLS certificate (add it to the client's trusted CAs): %s\n",
                  server.certificatePath().c_str());
    std::fflush(stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kovara-server: %s\n", e.what());
    return 1;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  std::fprintf(stderr, "kovara-server: signal %d, stopping\n", received);
  // Something that could not be saved is an error for whoever runs the server.
  return server.stop() ? 0 : 1;
}

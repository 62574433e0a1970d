#pragma once
// Start-up choices of the connection given from outside the game (the command line, the
// local server, tests): the server list that replaces the built-in one, the WebSocket
// endpoint and the certificate to trust, and the transport. Applied once, before the
// variants start.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/GiaoThucMang.h"
#include "protocol/SessionHost.h"
#include "shell/ServerList.h"

namespace kvo {

class Management;

struct ConnectionSetup {
  std::vector<ServerEntry> servers;  // empty: keep the built-in list
  int wsPort = -1;                   // -1: the built-in WebSocket port
  bool wsTls = false;                // TLS for this run only (the local server's WebSocket)
  std::optional<bool> tls;           // the user's TLS switch (--tls, --no-tls): stored, in force now
  std::string trustedCaFile;         // extra CA (a local server's self-signed certificate)
  std::optional<GiaoThucMang> proto;  // stored as the transport choice when given
  // Management::adjustSessions (a recording, a replay).
  std::function<void(int tab, SessionHost& main, SessionHost& second)> adjustSessions;
};

void applyConnectionSetup(Management& management, const ConnectionSetup& setup);

}  // namespace kvo

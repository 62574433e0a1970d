/*
 * Hands the start-up choices that were given to Management and NetConfig, and leaves the rest as
 * they stand.
 */
#include "shell/ConnectionSetup.h"

#include "net/NetConfig.h"
#include "shell/Management.h"

namespace kvo {

void applyConnectionSetup(Management& management, const ConnectionSetup& setup) {
  if (!setup.servers.empty()) {
    management.IpServer = ServerList::compose(setup.servers, 0);
    management.serverListFromCommandLine = true;
  }
  if (setup.wsPort > 0) NetConfig::SetWssCongMacDinh(setup.wsPort);
  if (setup.tls) {
    NetConfig::LuuTls(*setup.tls);
    NetConfig::SetWssDungTls(*setup.tls);
  }
  // Comes after the tls switch, so with tls false and wsTls true this run uses TLS while the
  // stored choice stays off.
  if (setup.wsTls) NetConfig::SetWssDungTls(true);
  if (!setup.trustedCaFile.empty()) NetConfig::SetWssTepCaThem(setup.trustedCaFile);
  if (setup.proto) NetConfig::Chon(*setup.proto);
  if (setup.adjustSessions) management.adjustSessions = setup.adjustSessions;
}

}  // namespace kvo

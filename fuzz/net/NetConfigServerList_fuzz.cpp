// Random WebSocket server-list text through LayWss and MoTaDiemNoi: never throws.
#include <cstdint>
#include <string>

#include "net/NetConfig.h"

// Installs the input as the server list, then queries indexes -1 to 3, covering negative and
// possibly missing entries. A failed lookup must leave host empty and port 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvo::NetConfig::SetIpServerWss(std::string(reinterpret_cast<const char*>(data), size));
  for (int chiSo = -1; chiSo < 4; ++chiSo) {
    std::string host;
    int cong = 0;
    if (!kvo::NetConfig::LayWss(chiSo, "tcp.host", host, cong) && (!host.empty() || cong != 0)) __builtin_trap();
    kvo::NetConfig::MoTaDiemNoi(kvo::GiaoThucMang::WSS, chiSo, "tcp.host", 1);
  }
  return 0;
}

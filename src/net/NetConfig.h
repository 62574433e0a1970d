#pragma once
// How the game session reaches the server: plain TCP or WebSocket (host, port, path, TLS).
// Process-wide: both variants share it. The protocol choice survives restarts in the stored
// preference KHOA_LUU; the other settings keep their built-in defaults unless a setter
// changes them at start-up (command line, tests).
//
// Read and written on the frame thread; a connection thread may read it concurrently, so
// every access is locked.
#include <memory>
#include <string>
#include <string_view>

#include "net/GiaoThucMang.h"
#include "net/INetPreferences.h"

namespace kvo {

class NetConfig {
 public:
  static constexpr std::string_view KHOA_LUU = "kvo_giao_thuc_mang";
  // Preference that stores the user's TLS switch (1: on); taken once at start-up.
  static constexpr std::string_view KHOA_TLS = "kvo_wss_tls";
  static constexpr int WSS_CONG_MAC_DINH = 14447;
  static constexpr int TCP_HAN_CHO_KET_NOI_MS = 15000;
  static constexpr int HAN_IM_LANG_MS = 20000;

  NetConfig() = delete;

  // The stored preferences the choice lives in (none installed: nothing is stored).
  static void SetPreferences(std::shared_ptr<INetPreferences> prefs);

  // Re-derives every loaded field from the platform flags and the stored preference.
  static void Nap();

  // Each loads first when nothing has been loaded yet.
  static bool LaWeb();
  static GiaoThucMang GiaoThuc();
  static bool DaChon();
  static bool ChoPhepChonMayChu();
  static bool DungTls();

  // Makes moi the protocol in force and stores it at once (a web build always stores WSS).
  static void Chon(GiaoThucMang moi);
  // Deletes the stored choice and reloads.
  static void QuenLuaChon();
  // The TLS switch as the user left it: WssDungTls from the stored preference (off when
  // none). Once at start-up, before the first connection; the switch stays fixed after.
  static void NapTlsDaLuu();
  // Stores the TLS switch for the next start-up (flushed at once); the switch in force is
  // not touched.
  static void LuuTls(bool bat);

  // WebSocket endpoint of server entry chiSo; false (host empty, cong 0) when none is
  // configured or the configured text is malformed.
  static bool LayWss(int chiSo, std::string_view hostTcp, std::string& host, int& cong);
  // One-line description of the endpoint for display.
  static std::string MoTaDiemNoi(GiaoThucMang gt, int chiSo, std::string_view hostTcp, int congTcp);
  // "ws://" or "wss://" + host + ":" + cong + path.
  static std::string DungUrl(std::string_view host, int cong);
  // WssDuongDan with a leading "/" ("/" when empty): the path of the handshake.
  static std::string DuongDanChuan();

  // Settings with their built-in defaults.
  static std::string IpServerWss();             // "" : reuse the TCP host
  static void SetIpServerWss(std::string v);
  static int WssCongMacDinh();                  // 14447
  static void SetWssCongMacDinh(int v);
  static bool WssDungTls();                     // false
  static void SetWssDungTls(bool v);
  static std::string WssDuongDan();             // "/"
  static void SetWssDuongDan(std::string v);
  static bool WssBoQuaChungChi();               // false: a failing certificate is refused
  static void SetWssBoQuaChungChi(bool v);
  static std::string WssTepCaThem();            // "" : extra trusted CA file (PEM)
  static void SetWssTepCaThem(std::string v);
  static int TcpHanChoKetNoiMs();               // 15000: connect, handshake and key time limit
  static void SetTcpHanChoKetNoiMs(int v);
  static int HanImLangMs();                     // 20000: a ping unanswered this long loses the connection
  static void SetHanImLangMs(int v);
  // How this build learns it runs as a web page, and the page's address.
  static bool BanWeb();                         // false
  static void SetBanWeb(bool v);
  static std::string DiaChiTrang();             // ""
  static void SetDiaChiTrang(std::string v);

  // Back to the built-in defaults, nothing loaded, no preferences (tests).
  static void DatLaiMacDinh();
};

}  // namespace kvo

/*
 * Holds one locked, process-wide record of connection settings and answers from it which protocol,
 * endpoint and URL to use. Raw settings are written by the setters, while the web flag, the
 * https-page flag and the protocol are derived from them and the stored preference on first use or
 * on a reload. Changing the web flag, page address or preferences after that first load therefore
 * has no effect on the derived values until Nap or QuenLuaChon runs. The mutex is not recursive,
 * so functions that combine several settings call the public getters without holding it.
 */
#include "net/NetConfig.h"

#include <charconv>
#include <mutex>
#include <vector>

#include "platform/base/Text.h"

namespace kvo {

namespace {

struct Settings {
  std::string IpServerWss;
  int WssCongMacDinh = NetConfig::WSS_CONG_MAC_DINH;
  bool WssDungTls = false;
  std::string WssDuongDan = "/";
  bool WssBoQuaChungChi = false;
  std::string WssTepCaThem;
  int TcpHanChoKetNoiMs = NetConfig::TCP_HAN_CHO_KET_NOI_MS;
  int HanImLangMs = NetConfig::HAN_IM_LANG_MS;
  bool BanWeb = false;
  std::string DiaChiTrang;
};

// khoa guards the other fields. caiDat is the input; laWeb, laTrangHttps, daLuuLuaChon and
// giaoThuc are results that count only once daNap is true.
struct State {
  std::mutex khoa;
  Settings caiDat;
  std::shared_ptr<INetPreferences> prefs;
  bool daNap = false;
  bool laWeb = false;
  bool laTrangHttps = false;
  bool daLuuLuaChon = false;
  GiaoThucMang giaoThuc = GiaoThucMang::TCP;
};

State& state() {
  static State s;
  return s;
}

// Empty pieces are kept, so "a,,b" gives "a", "" and "b", and an empty text gives one empty piece;
// the result always has an element 0. The pieces are views into s and must not outlive its
// characters.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The extra pass at i == s.size() closes the last piece, which has no separator after it.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The whole text must be a number: "+80" gives 80, while "80a", an empty text or a value beyond
// int fails and leaves out unchanged. The plus sign is removed first because from_chars does not
// accept one.
bool parseInt32(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
  out = value;
  return true;
}

bool startsWithHttpsNoCase(std::string_view s) {
  constexpr std::string_view prefix = "https:";
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The caller must hold khoa. A web build ends up with WSS whatever is stored; elsewhere a stored 1
// selects WSS, and no value or another number selects TCP.
void napLocked(State& s) {
  s.laWeb = s.caiDat.BanWeb;
  s.laTrangHttps = s.laWeb && startsWithHttpsNoCase(s.caiDat.DiaChiTrang);
  const std::optional<int> stored = s.prefs ? s.prefs->GetInt(NetConfig::KHOA_LUU) : std::nullopt;
  s.daLuuLuaChon = stored.has_value();
  s.giaoThuc = (s.laWeb || stored == 1) ? GiaoThucMang::WSS : GiaoThucMang::TCP;
  s.daNap = true;
}

// Locks the state and loads it first when nothing has been loaded yet.
std::unique_lock<std::mutex> loaded(State& s) {
  // The lock moves out to the caller, so the load and the read that follows happen under one lock.
  std::unique_lock lock(s.khoa);
  if (!s.daNap) napLocked(s);
  return lock;
}

// Works on settings the caller has already locked: "game" becomes "/game", and "/game" stays as it
// is.
std::string duongDanChuan(const Settings& c) {
  if (c.WssDuongDan.empty()) return "/";
  if (c.WssDuongDan.front() != '/') return "/" + c.WssDuongDan;
  return c.WssDuongDan;
}

template <typename T>
T get(T Settings::*field) {
  // The value is copied while the lock is held, so the caller never keeps a reference into the
  // shared state.
  State& s = state();
  std::lock_guard lock(s.khoa);
  return s.caiDat.*field;
}

template <typename T>
void set(T Settings::*field, T value) {
  State& s = state();
  std::lock_guard lock(s.khoa);
  s.caiDat.*field = std::move(value);
}

}  // namespace

void NetConfig::SetPreferences(std::shared_ptr<INetPreferences> prefs) {
  State& s = state();
  // Only the pointer is replaced; a protocol that is already loaded stays in force until the next
  // reload.
  std::lock_guard lock(s.khoa);
  s.prefs = std::move(prefs);
}

void NetConfig::Nap() {
  State& s = state();
  std::lock_guard lock(s.khoa);
  napLocked(s);
}

bool NetConfig::LaWeb() {
  State& s = state();
  auto lock = loaded(s);
  return s.laWeb;
}

GiaoThucMang NetConfig::GiaoThuc() {
  State& s = state();
  auto lock = loaded(s);
  return s.giaoThuc;
}

bool NetConfig::DaChon() {
  State& s = state();
  auto lock = loaded(s);
  return s.daLuuLuaChon;
}

bool NetConfig::ChoPhepChonMayChu() { return !LaWeb(); }

bool NetConfig::DungTls() {
  State& s = state();
  auto lock = loaded(s);
  // An https page forces TLS even with the switch off, since browsers refuse plain WebSocket
  // connections from such a page. The switch is read live, the page flag as of the last load.
  return s.caiDat.WssDungTls || s.laTrangHttps;
}

void NetConfig::Chon(GiaoThucMang moi) {
  State& s = state();
  // Loading first makes laWeb valid for the next test, and keeps a later first load from
  // overwriting the choice made here.
  auto lock = loaded(s);
  if (s.laWeb) moi = GiaoThucMang::WSS;
  s.giaoThuc = moi;
  s.daLuuLuaChon = true;
  if (s.prefs) {
    s.prefs->SetInt(KHOA_LUU, static_cast<int>(moi));
    s.prefs->Save();
  }
}

void NetConfig::QuenLuaChon() {
  State& s = state();
  std::lock_guard lock(s.khoa);
  if (s.prefs) {
    s.prefs->DeleteKey(KHOA_LUU);
    s.prefs->Save();
  }
  // The reload runs even without preferences, so a choice held only in memory is forgotten too.
  napLocked(s);
}

void NetConfig::NapTlsDaLuu() {
  State& s = state();
  std::lock_guard lock(s.khoa);
  // A missing preference compares unequal to 1 and so turns the switch off, replacing any value
  // set earlier.
  s.caiDat.WssDungTls = s.prefs && s.prefs->GetInt(KHOA_TLS) == 1;
}

void NetConfig::LuuTls(bool bat) {
  State& s = state();
  std::lock_guard lock(s.khoa);
  if (!s.prefs) return;
  s.prefs->SetInt(KHOA_TLS, bat ? 1 : 0);
  s.prefs->Save();
}

bool NetConfig::LayWss(int chiSo, std::string_view hostTcp, std::string& host, int& cong) {
  // Both outputs are cleared first and filled only on success, so each false return leaves them
  // empty and 0.
  host.clear();
  cong = 0;
  const std::string danhSach = IpServerWss();
  if (danhSach.empty()) {
    if (hostTcp.empty()) return false;
    host = hostTcp;
    cong = WssCongMacDinh();
    return true;
  }
  const std::vector<std::string_view> manh = split(trim(danhSach), ',');
  const int n = static_cast<int>(manh.size());
  // The server-list text ends with two pieces that are not server entries.
  const int soChon = n >= 3 ? n - 2 : n;
  const std::string_view muc = (chiSo >= 0 && chiSo < soChon) ? manh[static_cast<size_t>(chiSo)] : manh[0];
  const std::vector<std::string_view> truong = split(trim(muc), ':');
  // The entry "A:host:14447" gives host and 14447: the first field is not used, and fields after
  // the third are ignored.
  if (truong.size() < 3) return false;
  int port = 0;
  if (!parseInt32(trim(truong[2]), port)) return false;
  const std::string_view h = trim(truong[1]);
  if (h.empty()) return false;
  host = h;
  cong = port;
  return true;
}

std::string NetConfig::MoTaDiemNoi(GiaoThucMang gt, int chiSo, std::string_view hostTcp, int congTcp) {
  if (gt == GiaoThucMang::TCP) return std::string(hostTcp) + ":" + std::to_string(congTcp);
  std::string host;
  int cong = 0;
  if (LayWss(chiSo, hostTcp, host, cong)) return DungUrl(host, cong);
  return "(chưa cấu hình địa chỉ WebSocket)";
}

std::string NetConfig::DungUrl(std::string_view host, int cong) {
  // DungTls and DuongDanChuan each take the lock themselves, so it must not be held here.
  const std::string scheme = DungTls() ? "wss://" : "ws://";
  return scheme + std::string(host) + ":" + std::to_string(cong) + DuongDanChuan();
}

std::string NetConfig::DuongDanChuan() {
  State& s = state();
  std::lock_guard lock(s.khoa);
  return duongDanChuan(s.caiDat);
}

std::string NetConfig::IpServerWss() { return get(&Settings::IpServerWss); }
void NetConfig::SetIpServerWss(std::string v) { set(&Settings::IpServerWss, std::move(v)); }
int NetConfig::WssCongMacDinh() { return get(&Settings::WssCongMacDinh); }
void NetConfig::SetWssCongMacDinh(int v) { set(&Settings::WssCongMacDinh, v); }
bool NetConfig::WssDungTls() { return get(&Settings::WssDungTls); }
void NetConfig::SetWssDungTls(bool v) { set(&Settings::WssDungTls, v); }
std::string NetConfig::WssDuongDan() { return get(&Settings::WssDuongDan); }
void NetConfig::SetWssDuongDan(std::string v) { set(&Settings::WssDuongDan, std::move(v)); }
bool NetConfig::WssBoQuaChungChi() { return get(&Settings::WssBoQuaChungChi); }
void NetConfig::SetWssBoQuaChungChi(bool v) { set(&Settings::WssBoQuaChungChi, v); }
std::string NetConfig::WssTepCaThem() { return get(&Settings::WssTepCaThem); }
void NetConfig::SetWssTepCaThem(std::string v) { set(&Settings::WssTepCaThem, std::move(v)); }
int NetConfig::TcpHanChoKetNoiMs() { return get(&Settings::TcpHanChoKetNoiMs); }
void NetConfig::SetTcpHanChoKetNoiMs(int v) { set(&Settings::TcpHanChoKetNoiMs, v); }
int NetConfig::HanImLangMs() { return get(&Settings::HanImLangMs); }
void NetConfig::SetHanImLangMs(int v) { set(&Settings::HanImLangMs, v); }
bool NetConfig::BanWeb() { return get(&Settings::BanWeb); }
void NetConfig::SetBanWeb(bool v) { set(&Settings::BanWeb, v); }
std::string NetConfig::DiaChiTrang() { return get(&Settings::DiaChiTrang); }
void NetConfig::SetDiaChiTrang(std::string v) { set(&Settings::DiaChiTrang, std::move(v)); }

void NetConfig::DatLaiMacDinh() {
  State& s = state();
  std::lock_guard lock(s.khoa);
  // The fields are reset one by one because State holds a mutex, which cannot be assigned and is
  // locked at this moment.
  s.caiDat = Settings{};
  s.prefs.reset();
  s.daNap = false;
  s.laWeb = false;
  s.laTrangHttps = false;
  s.daLuuLuaChon = false;
  s.giaoThuc = GiaoThucMang::TCP;
}

}  // namespace kvo

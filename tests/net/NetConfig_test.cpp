/*
 * Checks how the connection settings are chosen, stored and turned into an address. NetConfig
 * keeps its state in statics, so the fixture restores the defaults around each test and installs
 * an in-memory preference store. Chon and LuuTls write to that store, while Nap reads the protocol
 * back and NapTlsDaLuu reads the TLS switch. The later tests cover the server list, from which
 * LayWss picks a host and port, and the URL built out of host, port, path and TLS.
 */
#include "net/NetConfig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kvo {
namespace {

class FakePrefs : public INetPreferences {
 public:
  // A missing key gives nullopt and not 0, because a stored 0 is a real choice of TCP and must
  // make DaChon true.
  std::optional<int> GetInt(std::string_view key) override {
    const auto it = values.find(std::string(key));
    return it == values.end() ? std::nullopt : std::optional<int>(it->second);
  }
  void SetInt(std::string_view key, int value) override { values[std::string(key)] = value; }
  void DeleteKey(std::string_view key) override { values.erase(std::string(key)); }
  // Only counts, so tests can tell a value that was flushed from one that was merely set.
  void Save() override { ++saves; }

  std::map<std::string, int> values;
  int saves = 0;
};

class NetConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Defaults first, then the store: in this order the store installed here is the one in use
    // when the test starts. The fixture keeps its own pointer to look inside it.
    NetConfig::DatLaiMacDinh();
    prefs = std::make_shared<FakePrefs>();
    NetConfig::SetPreferences(prefs);
  }
  // The settings outlive the fixture, so they are put back for whichever test runs next in the
  // same process.
  void TearDown() override { NetConfig::DatLaiMacDinh(); }

  // Writes behind NetConfig's back, as an earlier run would have left it. It takes effect only
  // after Nap, and it does not raise `saves`.
  void Store(int value) { prefs->values[std::string(NetConfig::KHOA_LUU)] = value; }

  std::shared_ptr<FakePrefs> prefs;
};

TEST_F(NetConfigTest, PhoneWithoutStoredChoiceUsesTcpAndOffersChoice) {
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::TCP);
  EXPECT_FALSE(NetConfig::DaChon());
  EXPECT_TRUE(NetConfig::ChoPhepChonMayChu());
  EXPECT_FALSE(NetConfig::LaWeb());
  EXPECT_FALSE(NetConfig::DungTls());
}

TEST_F(NetConfigTest, StoredValueOnlyOneMeansWebSocket) {
  // Values such as 7 and -1 mean TCP, yet they still count as a choice made, since the key exists.
  const struct {
    int stored;
    GiaoThucMang expected;
  } cases[] = {{1, GiaoThucMang::WSS}, {0, GiaoThucMang::TCP}, {7, GiaoThucMang::TCP}, {-1, GiaoThucMang::TCP}};
  for (const auto& c : cases) {
    Store(c.stored);
    NetConfig::Nap();
    EXPECT_EQ(NetConfig::GiaoThuc(), c.expected) << c.stored;
    EXPECT_TRUE(NetConfig::DaChon());
  }
}

TEST_F(NetConfigTest, ChonStoresAndFlushesAtOnce) {
  NetConfig::Chon(GiaoThucMang::WSS);
  EXPECT_EQ(prefs->values.at(std::string(NetConfig::KHOA_LUU)), 1);
  EXPECT_EQ(prefs->saves, 1);
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
  EXPECT_TRUE(NetConfig::DaChon());
  NetConfig::Nap();  // survives a reload
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
}

TEST_F(NetConfigTest, QuenLuaChonDeletesAndFallsBackToTcp) {
  NetConfig::Chon(GiaoThucMang::WSS);
  NetConfig::QuenLuaChon();
  EXPECT_FALSE(prefs->values.contains(std::string(NetConfig::KHOA_LUU)));
  // One flush from Chon and one from the deletion.
  EXPECT_EQ(prefs->saves, 2);
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::TCP);
  EXPECT_FALSE(NetConfig::DaChon());
}

// The TLS switch is stored apart from the protocol and taken only at start-up: a change
// made while running waits for the next start, so "wss" means one thing within a run.
TEST_F(NetConfigTest, TlsSwitchIsStoredAndTakenOnlyAtStartUp) {
  NetConfig::NapTlsDaLuu();
  EXPECT_FALSE(NetConfig::DungTls());
  NetConfig::LuuTls(true);
  EXPECT_EQ(prefs->values.at(std::string(NetConfig::KHOA_TLS)), 1);
  EXPECT_EQ(prefs->saves, 1);
  // Nap rereads the protocol only. The switch saved just above stays unused until NapTlsDaLuu, so
  // the URL built next still begins with ws.
  NetConfig::Nap();
  EXPECT_FALSE(NetConfig::DungTls()) << "a reload does not take the stored switch";
  EXPECT_EQ(NetConfig::DungUrl("h", 1), "ws://h:1/");
  NetConfig::NapTlsDaLuu();  // the next start-up
  EXPECT_TRUE(NetConfig::DungTls());
  EXPECT_EQ(NetConfig::DungUrl("h", 1), "wss://h:1/");
  EXPECT_FALSE(prefs->values.contains(std::string(NetConfig::KHOA_LUU))) << "the protocol choice is apart";
  NetConfig::LuuTls(false);
  NetConfig::NapTlsDaLuu();
  EXPECT_FALSE(NetConfig::DungTls());
}

TEST_F(NetConfigTest, WebBuildForcesWebSocketAndHidesServerChoice) {
  NetConfig::SetBanWeb(true);
  // A stored TCP choice, which the web setting has to override on loading.
  Store(0);
  NetConfig::Nap();
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
  EXPECT_FALSE(NetConfig::ChoPhepChonMayChu());
  // Asking for TCP in a web build stores 1, the WebSocket value, so the store never disagrees with
  // the protocol in use.
  NetConfig::Chon(GiaoThucMang::TCP);
  EXPECT_EQ(prefs->values.at(std::string(NetConfig::KHOA_LUU)), 1);
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
  NetConfig::QuenLuaChon();
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
}

TEST_F(NetConfigTest, HttpsPageTurnsTlsOnOnlyForWebBuilds) {
  // The scheme alone decides, in either letter case: "https:x" is enough. The last row has an
  // https page but no web build, so the page is ignored.
  const struct {
    bool web;
    const char* page;
    bool tls;
  } cases[] = {{true, "HTTPS://game.example/", true},
               {true, "https:x", true},
               {true, "http://game.example/", false},
               {true, "", false},
               {false, "https://game.example/", false}};
  for (const auto& c : cases) {
    NetConfig::SetBanWeb(c.web);
    NetConfig::SetDiaChiTrang(c.page);
    NetConfig::Nap();
    EXPECT_EQ(NetConfig::DungTls(), c.tls) << c.web << " " << c.page;
  }
  NetConfig::SetBanWeb(false);
  // Set by hand outside a web build, the switch must survive the reload that follows.
  NetConfig::SetWssDungTls(true);
  NetConfig::Nap();
  EXPECT_TRUE(NetConfig::DungTls());
}

TEST_F(NetConfigTest, NoPreferencesInstalledKeepsChoiceInMemory) {
  NetConfig::SetPreferences(nullptr);
  NetConfig::Chon(GiaoThucMang::WSS);
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::WSS);
  // With no store there is nothing to reload, so the choice made in memory is lost and TCP
  // returns.
  NetConfig::Nap();
  EXPECT_EQ(NetConfig::GiaoThuc(), GiaoThucMang::TCP);
}

struct LayWssCase {
  const char* list;
  int chiSo;
  const char* hostTcp;
  bool ok;
  const char* host;
  int cong;
};

TEST_F(NetConfigTest, LayWssFollowsTheServerListText) {
  // Entries are separated by commas and read as name:host:port, with spaces trimmed and further
  // fields ignored. From three entries up, the last two cannot be selected, and an index outside
  // the selectable ones falls back to the first. An empty list uses the TCP host with port 14447,
  // unless that host is empty as well.
  const LayWssCase cases[] = {
      {"", 0, "game.example", true, "game.example", 14447},
      {"", 0, "", false, "", 0},
      {"A:h1:100,B:h2:200,0,0", 1, "tcp", true, "h2", 200},
      {"A:h1:100,B:h2:200,0,0", 2, "tcp", true, "h1", 100},  // 4 - 2 selectable entries
      {"A:h1:100,B:h2:200,0,0", -1, "tcp", true, "h1", 100},
      {"  A : h1 : 100 , B:h2:200  ", 1, "tcp", true, "h2", 200},  // n < 3: all selectable
      {"A:h1", 0, "tcp", false, "", 0},
      {"A:h1:x", 0, "tcp", false, "", 0},
      {"A:h1:99999999999", 0, "tcp", false, "", 0},
      {"A: :100", 0, "tcp", false, "", 0},
      {"A:h1:100:extra", 0, "tcp", true, "h1", 100},
      {",,,", 0, "tcp", false, "", 0},
  };
  for (const auto& c : cases) {
    NetConfig::SetIpServerWss(c.list);
    // Starting from leftover values shows that a failed lookup also writes its outputs, to an
    // empty host and port 0.
    std::string host = "stale";
    int cong = -5;
    EXPECT_EQ(NetConfig::LayWss(c.chiSo, c.hostTcp, host, cong), c.ok) << c.list << " #" << c.chiSo;
    EXPECT_EQ(host, c.host) << c.list << " #" << c.chiSo;
    EXPECT_EQ(cong, c.cong) << c.list << " #" << c.chiSo;
  }
}

TEST_F(NetConfigTest, DungUrlAndMoTaDiemNoi) {
  // The WebSocket address takes 14447 and not the 7000 passed in, because the server list is empty
  // after SetUp. The given port serves TCP only.
  EXPECT_EQ(NetConfig::MoTaDiemNoi(GiaoThucMang::WSS, 0, "game.example", 7000), "ws://game.example:14447/");
  EXPECT_EQ(NetConfig::MoTaDiemNoi(GiaoThucMang::TCP, 0, "game.example", 7000), "game.example:7000");
  EXPECT_EQ(NetConfig::MoTaDiemNoi(GiaoThucMang::WSS, 0, "", 7000), "(chưa cấu hình địa chỉ WebSocket)");

  // A path gains a leading slash when it lacks one, and an empty path becomes "/".
  const struct {
    const char* path;
    bool tls;
    const char* url;
  } cases[] = {{"ws", false, "ws://h:1/ws"}, {"", false, "ws://h:1/"}, {"/a/b", true, "wss://h:1/a/b"}};
  for (const auto& c : cases) {
    NetConfig::SetWssDuongDan(c.path);
    NetConfig::SetWssDungTls(c.tls);
    EXPECT_EQ(NetConfig::DungUrl("h", 1), c.url);
  }
}

}  // namespace
}  // namespace kvo

// A server that makes the client store resource after resource under ever new names (and
// names that try to leave the store): the data dir stays within the quota while the flood
// runs, the client plays on, and "Xóa dữ liệu" takes the downloads away.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/support/HostileFixture.h"
#include "platform/support/PngBytes.h"
#include "protocol/GameData.h"
#include "shell/Command.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "storage/Rms.h"
#include "text/mResources.h"
#include "wire/myWriter.h"

namespace kvo::test {
namespace {

using namespace std::chrono_literals;

void block(myWriter& w, const std::vector<uint8_t>& bytes) {
  w.writeInt(static_cast<int32_t>(bytes.size()));
  for (uint8_t b : bytes) w.writeByte(static_cast<int8_t>(b));
}

Frame frameOf(int8_t command, const myWriter& w) { return {command, w.getData().value_or(ByteArray{})}; }

// -74/2: a resource file; -74/4: music; 66: a picture by name. Each is stored as a record.
Frame download(size_t i, const std::vector<uint8_t>& file, const std::vector<uint8_t>& png) {
  myWriter w;
  const std::string n = std::to_string(i);
  switch (i % 4) {
    case 0:
    case 1:
      w.writeByte(2);
      w.writeUTF("res/x4/tep" + n + ".png");
      block(w, file);
      return frameOf(cmd::toClient::RESOURCE, w);
    case 2:
      w.writeByte(4);
      w.writeUTF(i % 8 == 2 ? "../../../thoat" + n : "nhac" + n);
      block(w, file);
      return frameOf(cmd::toClient::RESOURCE, w);
    default:
      w.writeUTF("anh" + n);
      w.writeByte(1);
      block(w, png);
      return frameOf(cmd::toClient::IMAGE_BY_NAME, w);
  }
}

class HostileDisk : public HostileFixture {};

TEST_F(HostileDisk, EndlessDownloadsStayWithinTheQuotaAndAWipeTakesThemAway) {
  enterThroughRelay();
  Main& m = v1();
  const ResourceQuota::Limits limits{.maxRecords = 40, .maxBytes = 4u << 20, .maxServers = 4};
  m.gameData().setResourceLimits(limits);
  const std::filesystem::path store = clientData / "rms";
  const uintmax_t before = directoryBytes(store);
  const std::vector<uint8_t> file(128 * 1024, 0x5A), png = encodePng(64, 64);

  relay->startFlood([&](size_t i) { return download(i, file, png); }, 400, 10s);
  uintmax_t most = 0;
  int frame = 0;
  runWhileFlooding([&] {
    if (++frame % 5 == 0) most = std::max(most, directoryBytes(store));
  });
  const HostileRelay::Flood flood = relay->finishFlood();
  RecordProperty("frames", std::to_string(flood.frames));
  RecordProperty("storeGrowthKiB", std::to_string((most - std::min(most, before)) / 1024));
  EXPECT_GT(flood.frames, 100u);
  // The quota, plus its index and a record being replaced.
  EXPECT_LE(most, before + limits.maxBytes + 512 * 1024) << flood.frames << " downloads";
  const std::string server = m.gameData().serverKey();
  EXPECT_LE(m.gameData().resourceQuota().records(server), limits.maxRecords);
  EXPECT_TRUE(logged("ResourceQuota: name refused: \"../../../thoat"));
  EXPECT_FALSE(std::filesystem::exists(clientData / "thoat2"));
  EXPECT_TRUE(keepsPlaying()) << "on " << screenOf(m);

  // "Xóa dữ liệu" on the server screen, and yes.
  m.serverListScreen().perform(ServerListScreen::XOA_DU_LIEU, {});
  GameCanvas& c = m.gameCanvas();
  ASSERT_EQ(c.currentDialog, c.msgdlg.get());
  ASSERT_EQ(c.msgdlg->left->caption, m.resources().YES);
  c.msgdlg->left->performAction();
  EXPECT_EQ(m.gameData().resourceQuota().records(server), 0u);
  EXPECT_LT(directoryBytes(store), 64u * 1024);
  EXPECT_FALSE(m.rms().loadRMS("music_nhac" + std::to_string(flood.frames - 1)));
}

}  // namespace
}  // namespace kvo::test

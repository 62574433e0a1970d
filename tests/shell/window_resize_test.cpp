// A window the player resizes: the zoom and the canvas follow the new size, and the current
// screen and the open dialog are laid out again for it.
#include <gtest/gtest.h>

#include "platform/mGraphics.h"
#include "shell/Command.h"
#include "shell/Fonts.h"
#include "shell/GameCanvas.h"
#include "shell/MsgDlg.h"
#include "shell/ServerListScreen.h"
#include "shell/support/ShellFixture.h"

namespace kvo::test {
namespace {

class WindowResize : public ShellFixture {};

TEST_F(WindowResize, CanvasScreenAndDialogFollowTheWindow) {
  start();
  runUntilUp();
  Main& m = v1();
  GameCanvas& c = m.gameCanvas();
  ServerListScreen& servers = m.serverListScreen();
  servers.switchToMe();
  c.startOKDlg("Một dòng chữ đủ dài để thấy nó được chia lại khi cửa sổ hẹp đi nhiều");
  ASSERT_EQ(c.w, 512);

  const struct {
    int width, height, zoom, canvasW, canvasH;
  } sizes[] = {
      {1280, 720, 2, 640, 360},
      {700, 400, 1, 700, 400},   // 280,000 pixels: zoom 1
      {1024, 600, 2, 512, 300},
  };
  for (const auto& s : sizes) {
    engine->setResolution(s.width, s.height, false);
    frames(2);
    EXPECT_EQ(m.g().zoomLevel, s.zoom) << s.width;
    EXPECT_EQ(c.w, s.canvasW) << s.width;
    EXPECT_EQ(c.h, s.canvasH) << s.width;
    const Command& play = *servers.cmd.front();
    EXPECT_EQ(play.x + play.w / 2, c.hw) << "buttons centred in the new canvas, " << s.width;
    EXPECT_LT(servers.cmd.back()->y + servers.cmd.back()->h, c.h) << s.width;
    const MsgDlg& d = *c.msgdlg;
    EXPECT_EQ(d.center->x + d.center->w / 2, c.w / 2) << "the button centred in the new canvas, " << s.width;
    for (const std::string& line : d.info) {
      EXPECT_LE(m.fonts().tahoma_8b.getWidth(line), c.w - 2 * d.padLeft - 20) << line;
    }
  }
}

}  // namespace
}  // namespace kvo::test

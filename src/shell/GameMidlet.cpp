/*
 * Picks the version at construction, then initGame() sets up the canvases before showing the
 * splash screen, and exit() ends through the engine or Main.
 */
#include "shell/GameMidlet.h"

#include "platform/Engine.h"
#include "platform/base/mSystem.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/MotherCanvas.h"
#include "shell/SplashScr.h"
#include "storage/Rms.h"

namespace kvo {

GameMidlet::GameMidlet(Main& main) : main_(main) {
  std::optional<std::string> stored = main.rms().loadRMSString("version");
  // A missing record and an empty one both give "2.4.8".
  VERSION = stored && !stored->empty() ? *stored : DEFAULT_VERSION;
}

void GameMidlet::initGame() {
  Engine& engine = main_.engine();
  main_.setMotherCanvas(std::make_unique<MotherCanvas>(
      engine.screenWidth(), engine.screenHeight(), main_.zoomPlatform(), main_.g().zoomLevel));
  // Null until this point, hence the check in exit().
  gameCanvas = &main_.gameCanvas();
  gameCanvas->initGame();
  main_.splashScreen().switchToMe();
}

void GameMidlet::exit() {
  // This client type returns early, leaving bRun untouched and skipping main_.exit().
  if (main_.typeClient == Main::WINDOWSPHONE) {
    main_.engine().requestQuit();
    return;
  }
  if (gameCanvas != nullptr) gameCanvas->bRun = false;
  notifyDestroyed();
}

void GameMidlet::notifyDestroyed() { main_.exit(); }

void GameMidlet::platformRequest(const std::string& url) {
  // Failure is only logged; callers get no result.
  if (!main_.engine().openUrl(url)) mSystem::warn("Khong mo duoc dia chi: " + url);
}

}  // namespace kvo

#pragma once
// The application object of one variant: the selected server's endpoints and version, and
// the construction of the client (zoom, canvas, first screen).
#include <cstdint>
#include <string>

namespace kvo {

class Main;
class GameCanvas;

class GameMidlet {
 public:
  explicit GameMidlet(Main& main);

  static constexpr const char* DEFAULT_VERSION = "2.4.8";

  // Builds the client: zoom level, canvas, splash screen.
  void initGame();
  // Ends the client (the platform's quit on desktop).
  void exit();
  void notifyDestroyed();
  // Opens an address in the system browser (http and https only).
  void platformRequest(const std::string& url);

  std::string IP;
  int32_t PORT = 113;
  std::string IP2;
  int32_t PORT2 = 0;
  int8_t PROVIDER = 0;
  int32_t LANGUAGE = 0;
  std::string VERSION;
  GameCanvas* gameCanvas = nullptr;
  bool isConnect2 = false, isBackWindowsPhone = false;

 private:
  Main& main_;
};

}  // namespace kvo

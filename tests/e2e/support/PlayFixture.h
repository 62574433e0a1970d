#pragma once
// A whole client (both variants, headless, manual clock) against an in-process server on
// free loopback ports, each with a fresh data dir. Frames advance the game clock by one
// fixed step; waits run frames until a condition holds, with a real-time deadline because
// the network runs on its own threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/src/GameServer.h"
#include "platform/LoopEngine.h"
#include "shell/Application.h"
#include "shell/ConnectionSetup.h"
#include "shell/ServerList.h"
#include "shell/Main.h"

namespace kvo::test {

class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The client's and the server's connection deadlines in these tests (key, silence, idle).
  static constexpr int HANG_BOUND_MS = 120000;
  server::ServerConfig serverConfig;  // adjusted before startServer
  // The client's server list, adjusted before startClient; empty: the one server "Thử" on
  // the server's TCP port.
  std::vector<ServerEntry> clientServers;
  void startServer();
  void stopServer();
  // Starts the client over the data dir (kept across restarts of the client).
  void startClient(std::optional<GiaoThucMang> proto = std::nullopt);
  // Changes the client's connection setup before it starts (once the engine exists).
  std::function<void(ConnectionSetup&)> adjustSetup;
  // Voice chat on the client (it holds the audio device of SDL's dummy driver when on).
  bool voiceEnabled = true;
  void stopClient();

  void frames(int n = 1);
  // Runs frames until done() holds; false after maxMs of real time.
  bool runUntil(const std::function<bool()>& done, int maxMs = 15000);
  // Real milliseconds between frames: 0 runs as fast as it can; 20 keeps game time with
  // real time (timers that the server keeps too).
  int paceMs = 0;
  // The screen class name of a variant ("ServerListScreen", ...).
  std::string screenOf(Main& m) const;
  bool onScreen(Main& m, const std::string& name) const { return screenOf(m) == name; }
  // The lines of the message dialog when it is the current dialog, joined by spaces; "" else.
  std::string dialogText(Main& m) const;
  // The ping text of the last frame drawn (the rescue line), with its colour; "" when none.
  struct Drawn {
    std::string text;
    uint32_t rgb = 0;
  };
  Drawn pingText(Main& m) const;
  // Every text of the last frame drawn.
  std::vector<std::string> drawnStrings(Main& m) const;
  bool drawn(Main& m, const std::string& text) const;
  // A tap at canvas units, delivered to the variant's canvas over two steps.
  void tapAt(Main& m, int x, int y);
  // Saves the last frame as build/screens/NAME.png and returns the path.
  std::filesystem::path screenshot(const std::string& name);

  // The usual way in: answer the transport dialog, reach the server screen.
  void answerTransport(Main& m, const std::string& caption);
  void reachServerScreen(Main& m, std::optional<std::string> transport = "TCP");
  // Performs the server screen's button with this action.
  void pressServerButton(Main& m, int action);
  // From the creation screen into the first map; returns the map id.
  int createAndEnter(Main& m, const std::string& name);
  // On the character choice screen: the first character, into the map.
  int enterWithFirstCharacter(Main& m);
  // A new player on variant 1 once the server and the client run: through the transport
  // dialog ("TCP") to the connected server screen, "Chơi mới" as a new guest, a character of
  // that name created and into its first map.
  Main& enterAsNewPlayer(const std::string& name);
  // The newcomers' quest keeps every entrance shut until its sixth step: once the server has
  // given the quest, this puts the player past that step.
  void passNewcomersQuest(Main& m);
  // A key of the keyboard (an SDL key code) down for a step, then up for a step.
  void press(int32_t sdlKey);
  // Characters typed one a step, each released the step after.
  void type(Main& m, const std::string& text);
  // A line typed into the game screen's chat field as a keyboard does it: "r", the text, Return.
  void chat(Main& m, const std::string& line);
  // On the game screen with the automation hub running.
  static bool inGame(Main& m);

  Main& v1() { return *app->variant(0); }
  Main* v2() { return app->variant(1); }

  std::filesystem::path root, clientData, serverData;
  server::GameServer server;
  server::BoundPorts ports;
  std::unique_ptr<LoopEngine> engine;
  std::unique_ptr<Application> app;
  // A log line contains part; network threads log too, so this takes the log's lock.
  bool logged(const std::string& part);
  std::mutex logMutex;  // logLines
  std::vector<std::string> logLines;
};

}  // namespace kvo::test

#pragma once
// Incoming message dispatcher of one variant. The sessions' threads only set the atomic
// connection flags; the frame step reads and clears them. Messages are dispatched on the
// frame thread through the rows of DispatchRows.cpp (see DispatchTable.h): Controller2 gets
// the first look, then the base table; -28, -29 and -30 have sub-command tables. A row is
// valid from its stage on; a message that arrives earlier is logged and dropped.
//
// The controller owns the protocol's state the handlers share (what the server asked the
// interface to show, the game data, the map loading) and hands every handler its context:
// the variant's model and the outbox (requests and the client port).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/DispatchTable.h"
#include "protocol/GameData.h"
#include "protocol/HandlerContext.h"
#include "protocol/IMessageHandler.h"
#include "protocol/MapLoader.h"
#include "protocol/handlers/ServerUi.h"

namespace kvo {

class Controller2;

class Controller : public IMessageHandler {
 public:
  Controller(Model model, Outbox outbox);
  ~Controller() override;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  std::atomic<bool> isConnectOK{false};
  std::atomic<bool> isConnectionFail{false};
  std::atomic<bool> isDisconnected{false};
  std::atomic<bool> isMain{true};  // which session raised the last flag
  std::atomic<bool> isLoadingData{false};
  std::atomic<bool> isStopReadMessage{false};

  static constexpr int32_t LOADING_TICKS = 15;  // GameCanvas.timeLoading after a message
  // Messages handed to onMessage so far: any shows the connection is alive.
  int64_t messagesHandled() const { return messagesHandled_; }

  // Connection callbacks (network threads): only the flags change.
  void onConnectOK(bool isMain1) override;
  void onConnectionFail(bool isMain1) override;
  void onDisconnected(bool isMain1) override;

  // Dispatches one message; a handler error is logged as "Controller.onMessage cmd=<n>"
  // and never escapes. msg.cleanup() is always called.
  void onMessage(Message& msg) override;

  // The ping answer (-29/9) goes here.
  void setPong(std::function<void()> pong) { context_.pong = std::move(pong); }

  // How far the connection has come; a reset to the login screen starts over.
  Stage stage() const { return stage_; }
  void setStage(Stage stage) { stage_ = stage; }

  DispatchTables& tables() { return tables_; }
  Controller2& controller2() { return *controller2_; }
  // What the handlers asked the interface to show.
  ServerUi& ui() { return ui_; }
  GameData& gameData() { return gameData_; }
  MapLoader& mapLoader() { return mapLoader_; }
  HandlerContext& context() { return context_; }

  // Runs the row of `table` for `msg` when its stage allows; false when the table has no row.
  bool runRow(const DispatchTable& table, Message& msg, int8_t command);

 private:
  void runContainer(const DispatchTable& table, Message& msg, const char* errorPlace, bool quiet);

  ServerUi ui_;
  Stage stage_ = Stage::Connected;
  int64_t messagesHandled_ = 0;
  GameData gameData_;
  MapLoader mapLoader_;
  HandlerContext context_;
  DispatchTables tables_;
  std::unique_ptr<Controller2> controller2_;
};

}  // namespace kvo

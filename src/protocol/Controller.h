#pragma once
// Incoming message dispatcher of one variant. The sessions' threads only set the atomic
// connection flags; the frame step reads and clears them. Messages are dispatched on the
// frame thread through DispatchTables (see DispatchTable.h for adding rows): Controller2
// gets the first look, then the base table; -28, -29 and -30 have sub-command tables.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/DispatchTable.h"
#include "protocol/IMessageHandler.h"
#include "protocol/handlers/ServerUi.h"

namespace kvo {

class Main;
class Controller2;
class IVoiceNet;

class Controller : public IMessageHandler {
 public:
  explicit Controller(Main& main);
  ~Controller() override;

  std::atomic<bool> isConnectOK{false};
  std::atomic<bool> isConnectionFail{false};
  std::atomic<bool> isDisconnected{false};
  std::atomic<bool> isMain{true};  // which session raised the last flag
  std::atomic<bool> isLoadingData{false};
  std::atomic<bool> isStopReadMessage{false};

  static constexpr int32_t LOADING_TICKS = 15;  // GameCanvas.timeLoading after a message

  // Connection callbacks (network threads): only the flags change.
  void onConnectOK(bool isMain1) override;
  void onConnectionFail(bool isMain1) override;
  void onDisconnected(bool isMain1) override;

  // Dispatches one message; a handler error is logged as "Controller.onMessage cmd=<n>"
  // and never escapes. msg.cleanup() is always called.
  void onMessage(Message& msg) override;

  // Container commands: the first payload byte selects the row.
  void messageNotMap(Message& msg);
  void messageNotLogin(Message& msg);
  void messageSubCommand(Message& msg);

  Main& main() { return main_; }
  DispatchTables& tables() { return tables_; }
  Controller2& controller2() { return *controller2_; }
  // What the handlers asked the interface to show and the requests they owe.
  ServerUi& ui() { return ui_; }

  // Voice control messages go here in variant 1; without a voice layer they are dropped.
  void setVoiceNet(IVoiceNet* voice) { voiceNet_ = voice; }
  IVoiceNet* voiceNet() const { return voiceNet_; }

 private:
  void registerAllHandlers();

  Main& main_;
  DispatchTables tables_;
  std::unique_ptr<Controller2> controller2_;
  IVoiceNet* voiceNet_ = nullptr;
  ServerUi ui_;
};

}  // namespace kvo

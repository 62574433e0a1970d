#include "protocol/Controller.h"

#include <exception>
#include <string>

#include "platform/mSystem.h"
#include "protocol/Controller2.h"
#include "wire/Message.h"
#include "protocol/handlers/Handlers.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"

namespace kvo {

Controller::Controller(Main& main)
    : main_(main), controller2_(std::make_unique<Controller2>(*this)) {
  registerAllHandlers();
}

Controller::~Controller() = default;

void Controller::registerAllHandlers() {
  tables_.main.add(-28, "messageNotMap", [](Controller& c, Message& m) { c.messageNotMap(m); });
  tables_.main.add(-29, "messageNotLogin", [](Controller& c, Message& m) { c.messageNotLogin(m); });
  tables_.main.add(-30, "messageSubCommand",
                   [](Controller& c, Message& m) { c.messageSubCommand(m); });
  registerCharHandlers(tables_);
  registerMobHandlers(tables_);
  registerItemMapHandlers(tables_);
  registerAttackHandlers(tables_);
  registerMyCharHandlers(tables_);
  registerInventoryHandlers(tables_);
  registerMenuHandlers(tables_);
  registerLoginHandlers(tables_);
  registerServerDefinedHandlers(tables_);
  registerMiscHandlers(tables_);
  registerController2Handlers(tables_);
  registerMapHandlers(tables_);
  if (main_.info().tab == TabType::Tab1) registerVoiceHandlers(tables_);
}

void Controller::onConnectOK(bool isMain1) {
  isMain = isMain1;
  isConnectOK = true;
}

void Controller::onConnectionFail(bool isMain1) {
  isMain = isMain1;
  isConnectionFail = true;
}

void Controller::onDisconnected(bool isMain1) {
  isMain = isMain1;
  isDisconnected = true;
}

void Controller::onMessage(Message& msg) {
  // Any message shows the connection is alive: the loading wait starts over.
  main_.gameCanvas().timeLoading = LOADING_TICKS;
  try {
    if (!controller2_->readMessage(msg)) {
      if (const HandlerRow* row = tables_.main.find(msg.command)) row->fn(*this, msg);
    }
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Controller.onMessage cmd=" + std::to_string(msg.command), e.what());
  }
  msg.cleanup();
}

namespace {
// Reads the sub-command byte into `sub` and runs its row; unknown sub-commands are ignored.
void runSub(Controller& c, const DispatchTable& table, Message& msg, int& sub) {
  sub = msg.reader().readByte();
  if (const HandlerRow* row = table.find(static_cast<int8_t>(sub))) row->fn(c, msg);
}
}  // namespace

void Controller::messageNotMap(Message& msg) {
  int sub = -1;
  try {
    runSub(*this, tables_.notMap, msg, sub);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("LOI TAI messageNotMap + " + std::to_string(sub), e.what());
  }
}

void Controller::messageNotLogin(Message& msg) {
  // Errors here end the message quietly; only an ordinary line is left.
  int sub = -1;
  try {
    runSub(*this, tables_.notLogin, msg, sub);
  } catch (const std::exception& e) {
    mSystem::log("messageNotLogin " + std::to_string(sub) + ": " + e.what());
  }
}

void Controller::messageSubCommand(Message& msg) {
  int sub = -1;
  try {
    runSub(*this, tables_.subCommand, msg, sub);
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Loi tai Sub : " + std::to_string(sub), e.what());
  }
}

}  // namespace kvo

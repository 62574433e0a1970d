/*
 * Routes each incoming message to a handler and keeps handler errors from leaving the dispatcher.
 * onMessage tries Controller2's table first, then either a container's sub-command table or the
 * main table. runRow finds the row there and compares its stage with stage_, which is also handed
 * to the handlers' context. The connection callbacks stay outside this path and only raise flags.
 */
#include "protocol/Controller.h"

#include <exception>
#include <string>

#include "platform/base/mSystem.h"
#include "protocol/Controller2.h"
#include "wire/Commands.h"
#include "wire/Message.h"

namespace kvo {

namespace {

const char* stageName(Stage s) {
  switch (s) {
    case Stage::Connected: return "the connection";
    case Stage::LoggedIn: return "login";
    case Stage::InGame: return "entering a map";
  }
  return "?";
}

}  // namespace

// Members are built in the order the header declares them, so gameData_ and mapLoader_ exist
// before context_ takes them; keep that order when adding members.
Controller::Controller(Model model, Outbox outbox)
    : gameData_(model, outbox, isLoadingData),
      mapLoader_(model, outbox, gameData_, isStopReadMessage),
      context_{model, outbox, ui_, gameData_, mapLoader_, isStopReadMessage, isLoadingData, stage_, {}},
      controller2_(std::make_unique<Controller2>(*this)) {
  tables_.add(dispatchRows());
}

Controller::~Controller() = default;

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

// A dropped message also counts as handled: a Controller2 row that comes too early must not fall
// through to the main table.
bool Controller::runRow(const DispatchTable& table, Message& msg, int8_t command) {
  const DispatchRow* row = table.find(command);
  if (!row) return false;
  if (stage_ < row->stage) {
    mSystem::warn("Controller.onMessage cmd=" + std::to_string(msg.command) + " " + row->name +
                 ": not before " + stageName(row->stage) + ", dropped");
    return true;
  }
  row->fn(context_, msg);
  return true;
}

void Controller::onMessage(Message& msg) {
  ++messagesHandled_;
  try {
    if (!controller2_->readMessage(msg)) {
      switch (msg.command) {
        case cmd::NOT_MAP: runContainer(tables_.notMap, msg, "LOI TAI messageNotMap + ", false); break;
        case cmd::NOT_LOGIN: runContainer(tables_.notLogin, msg, "messageNotLogin ", true); break;
        case cmd::SUB_COMMAND: runContainer(tables_.subCommand, msg, "Loi tai Sub : ", false); break;
        default: runRow(tables_.main, msg, msg.command); break;
      }
    }
  } catch (const std::exception& e) {
    mSystem::logLoiNong("Controller.onMessage cmd=" + std::to_string(msg.command), e.what());
  }
  // Reached after a handler error too, since the catch above does not rethrow.
  msg.cleanup();
}

// The first payload byte selects the row; unknown sub-commands are ignored. Errors are
// reported under the container's own place; -29 ends quietly with an ordinary line.
void Controller::runContainer(const DispatchTable& table, Message& msg, const char* errorPlace,
                              bool quiet) {
  // Stays -1 if reading the sub-command byte itself throws, so the log line then ends in -1.
  int sub = -1;
  try {
    sub = msg.reader().readByte();
    runRow(table, msg, static_cast<int8_t>(sub));
  } catch (const std::exception& e) {
    if (quiet) mSystem::log(errorPlace + std::to_string(sub) + ": " + e.what());
    else mSystem::logLoiNong(errorPlace + std::to_string(sub), e.what());
  }
}

}  // namespace kvo

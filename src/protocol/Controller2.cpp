/*
 * Looks the command up in the controller2 table through Controller::runRow, stage check included.
 */
#include "protocol/Controller2.h"

#include "protocol/Controller.h"
#include "wire/Message.h"

namespace kvo {

bool Controller2::readMessage(Message& msg) {
  return controller_.runRow(controller_.tables().controller2, msg, msg.command);
}

}  // namespace kvo

#include "protocol/Controller2.h"

#include "protocol/Controller.h"
#include "wire/Message.h"

namespace kvo {

bool Controller2::readMessage(Message& msg) {
  const HandlerRow* row = controller_.tables().controller2.find(msg.command);
  if (!row) return false;
  row->fn(controller_, msg);
  return true;
}

}  // namespace kvo

#pragma once
// Gets the first look at every incoming message and owns a set of newer commands (rows of
// DispatchTables::controller2).
#include "protocol/DispatchTable.h"

namespace kvo {

class Controller;
class Message;

class Controller2 {
 public:
  explicit Controller2(Controller& controller) : controller_(controller) {}
  // True when the command is one of this class's; it has then been handled.
  bool readMessage(Message& msg);

 private:
  Controller& controller_;
};

}  // namespace kvo

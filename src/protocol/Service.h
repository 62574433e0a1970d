#pragma once
// Outgoing requests of one variant. Each builds one message and queues it on the session.
#include <cstdint>

#include "protocol/Message.h"

namespace kvo {

class Main;
class ISession;

class Service {
 public:
  explicit Service(Main& main) : main_(main) {}

  // Where messages go; none drops them (a variant not connected yet).
  void setSession(ISession* session) { session_ = session; }

  void charMove();                 // -7
  void requestChangeMap();         // -23
  void getMapOffline();            // -33
  void finishLoadMap();            // -39
  void magicTree(int8_t type);     // -34
  void getBgTemplate(int16_t id);  // -32
  void transportNow();             // -105
  void clientOk();                 // -28/13
  void getResource(int8_t action); // -74

 private:
  void send(Message m);
  Main& main_;
  ISession* session_ = nullptr;
};

}  // namespace kvo

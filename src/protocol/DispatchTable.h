#pragma once
// Rows of the incoming dispatch: command number -> (name, handler).
//
// Controller owns five tables: `controller2` (commands Controller2 handles first), `main`
// (the base switch), and the sub-command tables of the three container commands: `notMap`
// (-28), `notLogin` (-29) and `subCommand` (-30). A sub-command handler is called after the
// sub-command byte has been read.
//
// To add rows from another file, write a `void registerXxxHandlers(DispatchTables& t)` that
// calls `t.main.add(cmd, "name", &handler)` (or t.notMap, ...), declare it below and call it
// from Controller's constructor (Controller.cpp, registerAllHandlers). A later add() for the
// same command replaces the row. Handlers throw on bad input; the dispatcher reports it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kvo {

class Controller;
class Message;

using MessageHandlerFn = void (*)(Controller& c, Message& msg);

struct HandlerRow {
  const char* name = nullptr;
  MessageHandlerFn fn = nullptr;
};

class DispatchTable {
 public:
  void add(int8_t cmd, const char* name, MessageHandlerFn fn) { rows_[index(cmd)] = {name, fn}; }
  void remove(int8_t cmd) { rows_[index(cmd)] = {}; }
  // The row of that command, or null when it has no handler.
  const HandlerRow* find(int8_t cmd) const {
    const HandlerRow& r = rows_[index(cmd)];
    return r.fn ? &r : nullptr;
  }

 private:
  static std::size_t index(int8_t cmd) { return static_cast<uint8_t>(cmd); }
  std::array<HandlerRow, 256> rows_{};
};

struct DispatchTables {
  DispatchTable controller2;  // first look (Controller2.readMessage)
  DispatchTable main;         // Controller.onMessage
  DispatchTable notMap;       // -28
  DispatchTable notLogin;     // -29
  DispatchTable subCommand;   // -30
};

// Map entry, map information, tile sets, game data and resource downloads; defined by the
// map loading code (src/world/MapHandlers.cpp).
void registerMapHandlers(DispatchTables& t);

}  // namespace kvo

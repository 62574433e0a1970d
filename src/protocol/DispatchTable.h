#pragma once
// Rows of the incoming dispatch: command -> (name, the least stage it is valid in, handler).
//
// Every row is listed once in protocol/handlers/DispatchRows.cpp. Controller keeps five
// tables: `controller2` (commands Controller2 handles first), `main` (the base table), and
// the sub-command tables of the three container commands: `notMap` (-28), `notLogin` (-29)
// and `subCommand` (-30). A sub-command handler is called after the sub-command byte has
// been read. A second row for the same command of a table is refused (std::logic_error), so
// two features cannot both think they own a command. Handlers throw on bad input; the
// dispatcher reports it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/HandlerContext.h"

namespace kvo {

class Message;

using MessageHandlerFn = void (*)(HandlerContext& c, Message& msg);

enum class RowTable : uint8_t { Controller2, Main, NotMap, NotLogin, SubCommand };

struct DispatchRow {
  RowTable table = RowTable::Main;
  int8_t command = 0;
  const char* name = nullptr;
  Stage stage = Stage::Connected;
  MessageHandlerFn fn = nullptr;
};

class DispatchTable {
 public:
  // Refuses a second row for a command.
  void add(const DispatchRow& row);
  // The row of that command, or null when it has no handler.
  const DispatchRow* find(int8_t cmd) const {
    const DispatchRow& r = rows_[index(cmd)];
    return r.fn ? &r : nullptr;
  }

 private:
  static std::size_t index(int8_t cmd) { return static_cast<uint8_t>(cmd); }
  std::array<DispatchRow, 256> rows_{};
};

struct DispatchTables {
  DispatchTable controller2;  // first look (Controller2.readMessage)
  DispatchTable main;         // Controller.onMessage
  DispatchTable notMap;       // -28
  DispatchTable notLogin;     // -29
  DispatchTable subCommand;   // -30

  DispatchTable& of(RowTable t);
  void add(const DispatchRow& row) { of(row.table).add(row); }
  void add(std::span<const DispatchRow> rows) {
    for (const DispatchRow& r : rows) add(r);
  }
};

// Every row of the client (protocol/handlers/DispatchRows.cpp).
std::span<const DispatchRow> dispatchRows();

}  // namespace kvo

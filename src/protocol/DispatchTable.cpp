/*
 * Fills the dispatch tables: a row names its table, and its command picks the slot there.
 */
#include "protocol/DispatchTable.h"

#include <stdexcept>
#include <string>

namespace kvo {

void DispatchTable::add(const DispatchRow& row) {
  DispatchRow& slot = rows_[index(row.command)];
  // The handler pointer marks a slot as taken. Command -28, for example, lands in slot 228.
  if (slot.fn)
    throw std::logic_error("dispatch row " + std::string(row.name) + " for command " +
                           std::to_string(row.command) + ": the command already has " + slot.name);
  slot = row;
}

DispatchTable& DispatchTables::of(RowTable t) {
  switch (t) {
    case RowTable::Controller2: return controller2;
    case RowTable::NotMap: return notMap;
    case RowTable::NotLogin: return notLogin;
    case RowTable::SubCommand: return subCommand;
    case RowTable::Main: break;
  }
  return main;
}

}  // namespace kvo

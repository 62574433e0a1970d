// Dispatch rows of the map loading and game data code (-24, -28/10, -82, -87, ...).
#include "protocol/DispatchTable.h"

namespace kvo {

void registerMapHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

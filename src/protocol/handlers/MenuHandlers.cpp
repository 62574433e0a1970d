#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerMenuHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerMobHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

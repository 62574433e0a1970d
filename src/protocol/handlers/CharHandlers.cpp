#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerCharHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerLoginHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

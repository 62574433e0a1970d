#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerItemMapHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

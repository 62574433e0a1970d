#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerAttackHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

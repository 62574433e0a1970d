#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerMyCharHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

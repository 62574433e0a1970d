#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerServerDefinedHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

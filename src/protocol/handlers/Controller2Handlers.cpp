#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerController2Handlers(DispatchTables& /*t*/) {}

}  // namespace kvo

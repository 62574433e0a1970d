#include "protocol/handlers/Handlers.h"

namespace kvo {

void registerVoiceHandlers(DispatchTables& /*t*/) {}

}  // namespace kvo

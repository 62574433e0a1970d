#include "shell/Main.h"

namespace kvo {

Main::Main(const VariantInfo& info, Engine& engine) : info_(info), engine_(engine) {}

Main::~Main() = default;

}  // namespace kvo

#include "shell/Main.h"

#include "protocol/Controller.h"
#include "world/GameScr.h"

namespace kvo {

Main::Main(const VariantInfo& info, Engine& engine)
    : info_(info),
      engine_(engine),
      controller_(std::make_unique<Controller>(*this)),
      gameScr_(std::make_unique<GameScr>(*this)) {}

Main::~Main() = default;

}  // namespace kvo

#include "shell/Main.h"

#include "automation/ModFunc.h"
#include "protocol/Controller.h"
#include "world/GameScr.h"
#include "world/World.h"

namespace kvo {

Main::Main(const VariantInfo& info, Engine& engine)
    : info_(info),
      engine_(engine),
      controller_(std::make_unique<Controller>(*this)),
      gameScr_(std::make_unique<GameScr>(*this)),
      modFunc_(std::make_unique<ModFunc>(*this)),
      world_(std::make_unique<World>()) {}

Main::~Main() = default;

}  // namespace kvo

#pragma once
// Root of one variant's object graph. Everything the spec keeps "class-level" lives once per
// variant and is owned here; classes reach their siblings through the Main they belong to.
#include <memory>

#include "shell/VariantInfo.h"

namespace kvo {

class Engine;
class Controller;
class GameScr;
class ModFunc;
class World;

class Main {
 public:
  Main(const VariantInfo& info, Engine& engine);
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  const VariantInfo& info() const { return info_; }
  Engine& engine() { return engine_; }

  // Per-variant objects: one accessor and one member per class, added by the class's owner.
  Controller& controller() { return *controller_; }
  GameScr& gameScr() { return *gameScr_; }
  ModFunc& modFunc() { return *modFunc_; }
  World& world() { return *world_; }

 private:
  VariantInfo info_;
  Engine& engine_;
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<GameScr> gameScr_;
  std::unique_ptr<ModFunc> modFunc_;
  std::unique_ptr<World> world_;
};

}  // namespace kvo

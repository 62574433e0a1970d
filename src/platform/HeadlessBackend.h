#pragma once
// No window: frames go to an offscreen software surface, input comes only from injection.
// Works on any machine, display or not. Nobody sees a headless frame unless it is saved,
// so render only keeps a copy of the command list and savePng replays the last one.
#include <memory>

#include "platform/Backend.h"
#include "platform/mGraphics.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace kvo {

class CommandReplayer;

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(FontLibrary& fonts, int width, int height);
  ~HeadlessBackend() override;

  void poll(std::vector<RawInput>&) override {}
  void render(const mGraphics& g) override;
  void show() override {}
  bool savePng(const std::filesystem::path& file, std::string* error) override;
  void resize(int width, int height, bool fullScreen) override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool fullScreen() const override { return fullScreen_; }
  void startTextInput() override {}
  void stopTextInput() override {}

 private:
  void createTarget();
  void destroyTarget();
  // Replays the kept frame onto the surface, once.
  void drawKeptFrame();

  FontLibrary& fonts_;
  int width_, height_;
  bool fullScreen_ = false;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<CommandReplayer> replayer_;
  mGraphics keptFrame_;
  bool keptFrameDrawn_ = true;
};

}  // namespace kvo

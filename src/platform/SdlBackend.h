#pragma once
// A real window the player can resize: SDL events for input (text input through SDL so input methods work), an
// SDL_Renderer replaying each presented frame into a kept texture that is shown every frame.
#include <memory>
#include <string>

#include "platform/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kvo {

class CommandReplayer;

class SdlBackend : public Backend {
 public:
  // None, with the reason in *error, when no window can be opened.
  static std::unique_ptr<SdlBackend> open(FontLibrary& fonts, int width, int height,
                                          std::string* error);
  ~SdlBackend() override;

  void poll(std::vector<RawInput>& out) override;
  void render(const mGraphics& g) override;
  void show() override;
  bool savePng(const std::filesystem::path& file, std::string* error) override;
  void resize(int width, int height, bool fullScreen) override;
  void setIcon(const std::filesystem::path& picture) override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool fullScreen() const override { return fullScreen_; }
  void startTextInput() override;
  void stopTextInput() override;

 private:
  SdlBackend(int width, int height);
  bool createFrameTexture();

  int width_, height_;
  bool fullScreen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;
  std::unique_ptr<CommandReplayer> replayer_;
};

}  // namespace kvo

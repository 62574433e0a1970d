#pragma once
// Where input comes from and where frames go. The engine owns one.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RawInput.h"

namespace kvo {

class FontLibrary;
class mGraphics;

class Backend {
 public:
  virtual ~Backend() = default;
  // Input that arrived since the last call.
  virtual void poll(std::vector<RawInput>& out) = 0;
  // Takes the frame's command list: the window backend replays it into the frame it shows,
  // the headless one keeps it and replays it only for a screenshot.
  virtual void render(const mGraphics& g) = 0;
  // Shows the kept frame (the window backend); nothing for headless.
  virtual void show() = 0;
  virtual bool savePng(const std::filesystem::path& file, std::string* error) = 0;
  virtual void resize(int width, int height, bool fullScreen) = 0;
  // The window's icon (a PNG); nothing for headless.
  virtual void setIcon(const std::filesystem::path& /*picture*/) {}
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool fullScreen() const = 0;
  virtual void startTextInput() = 0;
  virtual void stopTextInput() = 0;
};

}  // namespace kvo

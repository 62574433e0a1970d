#pragma once
// What the voice HUD and its settings panel see of the game screen they are drawn over: the
// canvas size, packaged pictures, the interface's fonts, the pointer and the current map.
#include <optional>
#include <string>

#include "platform/Image.h"

namespace kvo {

class FontLibrary;

// The pointer in canvas units, as the game screen's step sees it.
struct PointerState {
  bool down = false;          // held now
  bool justDown = false;      // went down this step
  bool justReleased = false;  // went up this step
  bool click = false;         // the release ends a tap, not a drag
  int x = 0, y = 0;
};

class IVoiceScreen {
 public:
  virtual ~IVoiceScreen() = default;
  virtual int canvasWidth() const = 0;
  virtual int canvasHeight() const = 0;
  // A packaged picture by its path ("/mainImage/mic.png"); none when missing.
  virtual std::optional<Image> loadImage(const std::string& path) = 0;
  virtual FontLibrary& fontLibrary() = 0;
  virtual PointerState pointer() const = 0;
  virtual void clearAllPointerEvents() = 0;
  virtual bool isOfflineMap() const = 0;
  // A modal dialog is open over the screen; the chat field takes the keys.
  virtual bool dialogOpen() const = 0;
  virtual bool chatOpen() const = 0;
};

}  // namespace kvo

#pragma once
// Replays a recorded command list onto an SDL_Renderer: canvas units × zoom level become
// pixels. Keeps textures of pictures and of text between frames.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/DrawCommand.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace kvo {

class FontLibrary;
class mGraphics;

class CommandReplayer {
 public:
  static constexpr size_t MAX_TEXT_TEXTURES = 1024;

  CommandReplayer(SDL_Renderer* renderer, FontLibrary& fonts);
  ~CommandReplayer();
  CommandReplayer(const CommandReplayer&) = delete;
  CommandReplayer& operator=(const CommandReplayer&) = delete;

  // Clears the target to black and draws the list.
  void replay(const mGraphics& g);

  // One command at a zoom level (the list's clip state is kept between calls).
  void draw(const DrawCommand& command, int zoom);

 private:
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
  struct ImageTexture {
    std::weak_ptr<SDL_Surface> source;
    TexturePtr texture;
  };
  struct TextTexture {
    TexturePtr texture;
    int w = 0, h = 0;
    uint64_t lastUse = 0;
  };

  void paint(const FillRect& c);
  void paint(const DrawRect& c);
  void paint(const DrawLine& c);
  void paint(const FillRoundRect& c);
  void paint(const DrawRoundRect& c);
  void paint(const FillArc& c);
  void paint(const DrawArc& c);
  void paint(const DrawString& c);
  void paint(const DrawImage& c);
  void paint(const DrawRegion& c);
  void paint(const DrawImageScaled& c);
  void paint(const SetClip& c);
  void paint(const ResetClip&);

  void setColor(uint32_t rgb, uint8_t alpha);
  void fillPixels(int x, int y, int w, int h);
  void roundRect(int64_t x, int64_t y, int64_t w, int64_t h, int arcW, int arcH, bool fill);
  void arc(int64_t x, int64_t y, int64_t w, int64_t h, int start, int extent, bool fill);
  SDL_Texture* imageTexture(const Image& image);
  const TextTexture* textTexture(const DrawString& c, int pixelSize);
  void pruneCaches();

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  int zoom_ = 1;
  bool clippedOut_ = false;
  uint64_t frame_ = 0;
  std::unordered_map<const void*, ImageTexture> images_;
  std::unordered_map<std::string, TextTexture> texts_;
};

}  // namespace kvo

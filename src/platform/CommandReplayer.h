#pragma once
// Replays a recorded command list onto an SDL_Renderer: canvas units × zoom level become
// pixels. Keeps between frames: textures of pictures (in the target's pixel format, so a
// copy needs no conversion; opaque ones are copied without blending) and of text (a name
// drawn over its shadow becomes one texture), and the frame's cached layer as a picture of
// the world a margin larger than the view, drawn into as new pieces come in sight.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/DrawCommand.h"
#include "platform/LayerPieces.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Point;

namespace kvo {

class FontLibrary;
class mGraphics;

class CommandReplayer {
 public:
  static constexpr size_t MAX_TEXT_TEXTURES = 1024;
  // How far the kept background reaches beyond each side of the view.
  static constexpr int LAYER_MARGIN_PIXELS = 320;

  CommandReplayer(SDL_Renderer* renderer, FontLibrary& fonts);
  ~CommandReplayer();
  CommandReplayer(const CommandReplayer&) = delete;
  CommandReplayer& operator=(const CommandReplayer&) = delete;

  // Draws the list over black (no clear when its first command fills the whole target).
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
    bool opaque = false;  // every pixel has full alpha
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
  SDL_Rect pixelsOf(const FillRect& c) const;
  SDL_Point targetSize() const;
  bool coversTarget(const DrawCommand& command) const;
  // The layer copied from the kept picture of the world's pieces, drawing those new to it;
  // false when it has to be drawn command by command.
  bool paintCachedLayer(std::span<const DrawCommand> layer, int tx, int ty);
  bool startLayerPicture(SDL_Point size, const PixelBox& view, uint32_t sky);
  bool drawIntoLayerPicture(std::span<const LayerPiece> pieces, const std::vector<size_t>& fresh);
  // The pair "shadow, then the same text one unit up and left" as one texture.
  bool paintShadowedText(const DrawCommand& first, const DrawCommand& second);
  void roundRect(int64_t x, int64_t y, int64_t w, int64_t h, int arcW, int arcH, bool fill);
  void arc(int64_t x, int64_t y, int64_t w, int64_t h, int start, int extent, bool fill);
  const ImageTexture* imageTexture(const Image& image);
  void prepareCopy(const ImageTexture& t, uint8_t alpha, bool mayCopyOpaque);
  const TextTexture* textTexture(const DrawString& c, int pixelSize);
  const TextTexture* shadowedTextTexture(const DrawString& shadow, const DrawString& text,
                                         int pixelSize);
  const TextTexture* keepText(std::string key, SDL_Surface* surface);
  void pruneCaches();

  SDL_Renderer* renderer_;
  FontLibrary& fonts_;
  int zoom_ = 1;
  bool clippedOut_ = false;
  bool clipped_ = false;
  uint64_t frame_ = 0;
  TexturePtr layerPicture_;  // the world's pieces around the view, over the sky
  PixelBox layerBox_;        // where the picture sits in the world
  LayerPieces layerPieces_;  // what is drawn in it
  int layerW_ = 0, layerH_ = 0;
  int layerZoom_ = 0;
  uint32_t layerSky_ = 0;
  std::unordered_map<const void*, ImageTexture> images_;
  std::unordered_map<std::string, TextTexture> texts_;
};

}  // namespace kvo

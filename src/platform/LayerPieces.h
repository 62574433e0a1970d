#pragma once
// The pieces of a background kept as a picture larger than the view (a map's tiles): which
// were drawn into it and where they sit in the world. A view that moves reuses the picture:
// only the pieces new to it are drawn, and a piece that the frame no longer has (a tile
// that changed) makes the picture start over once it is in view.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/DrawCommand.h"

namespace kvo {

// A box in pixels of the world (canvas units × zoom, before the view's translation).
struct PixelBox {
  int64_t x = 0, y = 0, w = 0, h = 0;
  bool overlaps(const PixelBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  bool contains(const PixelBox& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
};

// What tells two pieces apart: the kind, the picture or colour, the place and the size.
struct PieceKey {
  const void* image = nullptr;
  int32_t x = 0, y = 0, w = 0, h = 0;
  uint32_t rgbOrAnchor = 0;
  uint8_t alpha = 0, kind = 0;
  bool operator==(const PieceKey&) const = default;
};

struct LayerPiece {
  DrawCommand command;  // in world canvas units
  PieceKey key;
  PixelBox box;
};

// A command of the layer as a piece of the world: moved by (dx, dy) canvas units, its box at
// the zoom level. Only opaque-or-blended fills and pictures at their own size are pieces;
// anything else (text, clips, shapes) makes the layer one to draw as it comes.
std::optional<LayerPiece> layerPieceOf(const DrawCommand& command, int dx, int dy, int zoom);

// The command moved by (dx, dy) canvas units.
DrawCommand movedBy(const DrawCommand& command, int dx, int dy);

class LayerPieces {
 public:
  void clear() { drawn_.clear(); }
  // Notes the frame's pieces as shown; gives the indexes of those not in the picture yet, in
  // their order, or nothing when a piece in the picture that the frame lacks overlaps `view`
  // (the picture would show it stale).
  std::optional<std::vector<size_t>> take(std::span<const LayerPiece> frame, const PixelBox& view);
  size_t size() const { return drawn_.size(); }

 private:
  struct KeyHash {
    size_t operator()(const PieceKey& k) const;
  };
  struct Drawn {
    PixelBox box;
    uint64_t frame = 0;
  };
  std::unordered_map<PieceKey, Drawn, KeyHash> drawn_;
  uint64_t frame_ = 0;
};

}  // namespace kvo

/*
 * Turns draw commands into pieces with a fixed place in the world and remembers which of them a
 * kept picture already holds. Each command of a layer first becomes a piece with a key and a pixel
 * box; the frame's pieces then go together to take(), which compares them with those of earlier
 * frames by key.
 */
#include "platform/LayerPieces.h"

#include <functional>

namespace kvo {
namespace {

constexpr uint8_t KIND_FILL = 1, KIND_IMAGE = 2;

// Gives the top-left box for a point that the anchor may put at the centre, right or bottom.
// Halves round down: a width of 5 moves x by 2.
PixelBox anchoredBox(int64_t x, int64_t y, int64_t w, int64_t h, int anchor) {
  if (anchor & Anchor::HCENTER) x -= w / 2;
  else if (anchor & Anchor::RIGHT) x -= w;
  if (anchor & Anchor::VCENTER) y -= h / 2;
  else if (anchor & Anchor::BOTTOM) y -= h;
  return {x, y, w, h};
}

}  // namespace

std::optional<LayerPiece> layerPieceOf(const DrawCommand& command, int dx, int dy, int zoom) {
  if (const auto* fill = std::get_if<FillRect>(&command)) {
    FillRect f = *fill;
    f.x += dx;
    f.y += dy;
    return LayerPiece{f, {nullptr, f.x, f.y, f.w, f.h, f.rgb, f.alpha, KIND_FILL},
                      {int64_t{f.x} * zoom, int64_t{f.y} * zoom, int64_t{f.w} * zoom, int64_t{f.h} * zoom}};
  }
  if (const auto* image = std::get_if<DrawImage>(&command)) {
    DrawImage d = *image;
    d.x += dx;
    d.y += dy;
    // Only the position is multiplied by the zoom; the picture keeps its own size in pixels.
    // Widening to 64 bits first keeps the product from overflowing.
    const PixelBox box = anchoredBox(int64_t{d.x} * zoom, int64_t{d.y} * zoom, d.image.getWidth(),
                                     d.image.getHeight(), d.anchor);
    return LayerPiece{d,
                      {d.image.id(), d.x, d.y, 0, 0, static_cast<uint32_t>(d.anchor), d.alpha, KIND_IMAGE},
                      box};
  }
  return std::nullopt;
}

DrawCommand movedBy(const DrawCommand& command, int dx, int dy) {
  DrawCommand moved = command;
  std::visit(
      [&](auto& c) {
        // Commands without both x and y come back unchanged.
        if constexpr (requires { c.x; c.y; }) {
          c.x += dx;
          c.y += dy;
        }
      },
      moved);
  return moved;
}

size_t LayerPieces::KeyHash::operator()(const PieceKey& k) const {
  size_t h = std::hash<const void*>()(k.image);
  // The casts to uint32_t keep a negative y from spreading its sign bits over x in the upper half.
  for (uint64_t v : {uint64_t(uint32_t(k.x)) << 32 | uint32_t(k.y), uint64_t(uint32_t(k.w)) << 32 | uint32_t(k.h),
                     uint64_t(k.rgbOrAnchor) << 16 | uint64_t(k.alpha) << 8 | k.kind}) {
    h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  }
  return h;
}

std::optional<std::vector<size_t>> LayerPieces::take(std::span<const LayerPiece> frame, const PixelBox& view) {
  ++frame_;
  std::vector<size_t> fresh;
  for (size_t i = 0; i < frame.size(); ++i) {
    // A key that occurs twice in one frame is reported once, at its first index.
    auto [it, added] = drawn_.try_emplace(frame[i].key, Drawn{frame[i].box, frame_});
    if (added) fresh.push_back(i);
    else it->second.frame = frame_;
  }
  for (const auto& [key, drawn] : drawn_) {
    // Pieces gone from the frame but out of view stay noted. When this gives nothing, the frame's
    // new pieces are already noted as drawn, so starting over needs clear() first.
    if (drawn.frame != frame_ && drawn.box.overlaps(view)) return std::nullopt;
  }
  return fresh;
}

}  // namespace kvo

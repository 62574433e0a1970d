/*
 * Turns a frame's list of drawing commands into SDL renderer calls, scaling canvas units to pixels
 * by the zoom. replay walks the list in order, and two shortcuts may take several commands at
 * once: a kept picture of the background layer, and one texture for a text with its shadow. The
 * rest goes through draw to the paint overload for the command's type. Textures of texts and
 * pictures outlive the frame and are pruned at its end. The paint methods share zoom_ and the clip
 * flags, so these must be set before anything is drawn.
 */
#include "platform/CommandReplayer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/FontLibrary.h"
#include "platform/LayerPieces.h"
#include "platform/mGraphics.h"

namespace kvo {
namespace {

constexpr int MAX_PIXEL_EXTENT = 1 << 14;  // larger shapes are off any screen anyway

// Takes the product in 64 bits and keeps it within 65536 either way, so that later sums of a
// position and a size still fit an int.
int clampExtent(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -MAX_PIXEL_EXTENT * 4, MAX_PIXEL_EXTENT * 4));
}

// Top-left corner of a w × h box placed at (x, y) with an anchor.
SDL_Point anchored(int x, int y, int w, int h, int anchor) {
  // Centring wins when both bits of an axis are set; with neither, x is the left edge and y the
  // top. Halves are cut: a width of 5 centred at 10 starts at 8.
  if (anchor & Anchor::HCENTER) x -= w / 2;
  else if (anchor & Anchor::RIGHT) x -= w;
  if (anchor & Anchor::VCENTER) y -= h / 2;
  else if (anchor & Anchor::BOTTOM) y -= h;
  return {x, y};
}

// Arguments for SDL_RenderCopyEx, whose angle is in degrees clockwise. swapsSides says that the
// result is as wide as the source is high, which SDL does not work out for the caller.
struct RegionTransform {
  double angle;
  SDL_RendererFlip flip;
  bool swapsSides;
};

// MIRROR_ROT180 needs no turn, because a mirror image turned by half is the same as a vertical
// flip. A value not listed draws the picture unchanged.
RegionTransform regionTransform(int transform) {
  switch (transform) {
    case Transform::ROT90: return {90, SDL_FLIP_NONE, true};
    case Transform::ROT180: return {180, SDL_FLIP_NONE, false};
    case Transform::ROT270: return {270, SDL_FLIP_NONE, true};
    case Transform::MIRROR: return {0, SDL_FLIP_HORIZONTAL, false};
    case Transform::MIRROR_ROT90: return {90, SDL_FLIP_HORIZONTAL, true};
    case Transform::MIRROR_ROT180: return {0, SDL_FLIP_VERTICAL, false};
    case Transform::MIRROR_ROT270: return {270, SDL_FLIP_HORIZONTAL, true};
    default: return {0, SDL_FLIP_NONE, false};
  }
}

// Every pixel of an RGBA32 surface has full alpha.
bool isOpaque(SDL_Surface* rgba) {
  // Any other format counts as not opaque. That errs on the harmless side: blending an opaque
  // picture still looks right, while copying a transparent one would not.
  if (!rgba || rgba->format->format != SDL_PIXELFORMAT_RGBA32) return false;
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      if (row[x * 4 + 3] != 255) return false;
    }
  }
  return true;
}

}  // namespace

void CommandReplayer::TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

// Destroying an SDL renderer also frees its textures, so this object, which owns some, has to go
// before its renderer.
CommandReplayer::CommandReplayer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts) {}

CommandReplayer::~CommandReplayer() = default;

void CommandReplayer::replay(const mGraphics& g) {
  // Texts used from here on are stamped with this number, which pruneCaches compares at the end.
  ++frame_;
  SDL_RenderSetClipRect(renderer_, nullptr);
  clippedOut_ = clipped_ = false;
  // Set before coversTarget is asked, since that scales the command by zoom_.
  zoom_ = std::clamp(g.zoomLevel, 1, 8);
  const std::vector<DrawCommand>& commands = g.commands();
  // When the first command paints every pixel itself, the clear would be wasted work. In other
  // cases it keeps the previous frame from showing through.
  if (commands.empty() || !coversTarget(commands.front())) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  const mGraphics::CommandRange layer = g.cachedLayer();
  const bool hasLayer = !layer.empty() && layer.end <= commands.size();
  for (size_t i = 0; i < commands.size(); ++i) {
    // A painted layer stands for its whole range: with commands 10 to 49 in it, i is set to 49 and
    // the loop goes on at 50. If the layer cannot be painted this way, nothing of it has reached
    // the target and its commands are drawn one by one.
    if (hasLayer && i == layer.begin &&
        paintCachedLayer(std::span(commands).subspan(layer.begin, layer.end - layer.begin), layer.tx, layer.ty)) {
      i = layer.end - 1;
      continue;
    }
    // Looks one command ahead; a pair drawn as one texture uses up both.
    if (i + 1 < commands.size() && paintShadowedText(commands[i], commands[i + 1])) {
      ++i;
      continue;
    }
    draw(commands[i], zoom_);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  pruneCaches();
}

void CommandReplayer::draw(const DrawCommand& command, int zoom) {
  zoom_ = zoom;
  const bool isClip = std::holds_alternative<SetClip>(command) ||
                      std::holds_alternative<ResetClip>(command);
  // After an empty clip only clip commands pass, because they alone can end that state.
  if (clippedOut_ && !isClip) return;
  std::visit([this](const auto& c) { paint(c); }, command);
}

void CommandReplayer::setColor(uint32_t rgb, uint8_t alpha) {
  // The renderer keeps its blend mode from one command to the next, so it is set along with each
  // colour. At full alpha blending would change nothing.
  SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

void CommandReplayer::fillPixels(int x, int y, int w, int h) {
  // Lets callers pass differences such as h - 2 * z unchecked: a box too thin for side bars gets
  // none.
  if (w <= 0 || h <= 0) return;
  const SDL_Rect r{x, y, std::min(w, MAX_PIXEL_EXTENT), std::min(h, MAX_PIXEL_EXTENT)};
  SDL_RenderFillRect(renderer_, &r);
}

// Used both for painting the fill and for coversTarget, so the test and the drawing cannot
// disagree about the rectangle.
SDL_Rect CommandReplayer::pixelsOf(const FillRect& c) const {
  return {clampExtent(int64_t{c.x} * zoom_), clampExtent(int64_t{c.y} * zoom_),
          clampExtent(int64_t{c.w} * zoom_), clampExtent(int64_t{c.h} * zoom_)};
}

void CommandReplayer::paint(const FillRect& c) {
  setColor(c.rgb, c.alpha);
  const SDL_Rect r = pixelsOf(c);
  fillPixels(r.x, r.y, r.w, r.h);
}

SDL_Point CommandReplayer::targetSize() const {
  int w = 0, h = 0;
  // While drawing goes into a texture, the texture's size is what counts, not the window's.
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer_)) {
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  return {w, h};
}

// An opaque fill over every pixel of the target, as fillPixels draws it.
bool CommandReplayer::coversTarget(const DrawCommand& command) const {
  // Applies the same size cap as fillPixels, so a target wider than 16384 pixels from the fill's
  // left edge is not taken as covered. Clips are not considered; both callers ask only when none
  // is in force.
  const auto* fill = std::get_if<FillRect>(&command);
  if (!fill || fill->alpha != 255) return false;
  const SDL_Rect r = pixelsOf(*fill);
  const SDL_Point size = targetSize();
  return r.x <= 0 && r.y <= 0 && int64_t{r.x} + std::min(r.w, MAX_PIXEL_EXTENT) >= size.x &&
         int64_t{r.y} + std::min(r.h, MAX_PIXEL_EXTENT) >= size.y;
}

// The background's pieces are kept in a picture a margin larger than the view, placed in
// the world; each frame draws into it only the pieces new to it and copies the view out.
bool CommandReplayer::paintCachedLayer(std::span<const DrawCommand> layer, int tx, int ty) {
  // The final copy overwrites the whole target, so it may stand in for the layer only if there is
  // no clip and the layer itself starts with an opaque fill over everything. That fill supplies
  // the sky colour.
  if (clipped_ || clippedOut_ || layer.empty() || !coversTarget(layer.front())) return false;
  std::vector<LayerPiece> pieces;
  pieces.reserve(layer.size() - 1);
  for (const DrawCommand& c : layer.subspan(1)) {
    // Taking the translation out again gives the piece its place in the world, which stays the
    // same while the view scrolls. One command that cannot become a piece sends the whole layer
    // back to ordinary drawing.
    std::optional<LayerPiece> piece = layerPieceOf(c, -tx, -ty, zoom_);
    if (!piece) return false;
    pieces.push_back(std::move(*piece));
  }
  const uint32_t sky = std::get<FillRect>(layer.front()).rgb;
  const SDL_Point size = targetSize();
  // The view in world pixels: a translation of -100 at zoom 2 puts its left edge at 200.
  const PixelBox view{-int64_t{tx} * zoom_, -int64_t{ty} * zoom_, size.x, size.y};
  // A change of zoom, target size or sky colour makes the kept picture useless, and so does a view
  // that has scrolled past its margin.
  const bool sameView = layerPicture_ && layerZoom_ == zoom_ && layerW_ == size.x && layerH_ == size.y &&
                        layerSky_ == sky && layerBox_.contains(view);
  std::optional<std::vector<size_t>> fresh;
  if (sameView) fresh = layerPieces_.take(pieces, view);
  // Either the picture does not fit the view or take gave no list of pieces to add.
  // startLayerPicture empties the picture and the record of pieces together, so take is asked
  // again from a clean start.
  if (!fresh) {
    if (!startLayerPicture(size, view, sky)) return false;
    fresh = layerPieces_.take(pieces, view);
  }
  if (!drawIntoLayerPicture(pieces, *fresh)) return false;
  // Where the view lies inside the kept picture. Just after a new start this is the margin on both
  // axes; scrolling then shifts it without redrawing the old pieces.
  const SDL_Rect from{static_cast<int>(view.x - layerBox_.x), static_cast<int>(view.y - layerBox_.y), size.x,
                      size.y};
  SDL_RenderCopy(renderer_, layerPicture_.get(), &from, nullptr);
  return true;
}

// A picture of sky alone around the view, with nothing of the world drawn in it yet.
bool CommandReplayer::startLayerPicture(SDL_Point size, const PixelBox& view, uint32_t sky) {
  // The record goes with the picture, or pieces drawn in the old one would be taken as present in
  // the new one.
  layerPieces_.clear();
  layerPicture_.reset();
  // Rounding down to a multiple of the zoom lets drawIntoLayerPicture divide the box's corner
  // without a remainder: at zoom 3, a margin of 100 would become 99.
  const int margin = LAYER_MARGIN_PIXELS / zoom_ * zoom_;  // whole canvas units
  const int w = size.x + 2 * margin, h = size.y + 2 * margin;
  layerPicture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!layerPicture_) return false;
  SDL_SetTextureBlendMode(layerPicture_.get(), SDL_BLENDMODE_NONE);
  layerBox_ = {view.x - margin, view.y - margin, w, h};
  layerZoom_ = zoom_;
  layerW_ = size.x;
  layerH_ = size.y;
  layerSky_ = sky;
  // Remembered and put back afterwards, since the frame may itself be going into a texture.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, layerPicture_.get()) != 0) return false;
  setColor(sky, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, target);
  return true;
}

bool CommandReplayer::drawIntoLayerPicture(std::span<const LayerPiece> pieces, const std::vector<size_t>& fresh) {
  if (fresh.empty()) return true;
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, layerPicture_.get()) != 0) {
    // take has already handed out these pieces, and they are not in the picture. Dropping it makes
    // the next frame start a new one instead of showing gaps.
    layerPicture_.reset();
    return false;
  }
  // Shifts world units so that the box's corner lands on 0: a box starting at pixel -200 with zoom
  // 2 moves every piece by 100 units.
  const int dx = static_cast<int>(-layerBox_.x / zoom_), dy = static_cast<int>(-layerBox_.y / zoom_);
  for (size_t i : fresh) draw(movedBy(pieces[i].command, dx, dy), zoom_);
  SDL_SetRenderTarget(renderer_, target);
  // paintCachedLayer works only while no clip is set, so none is the state to return to.
  SDL_RenderSetClipRect(renderer_, nullptr);
  return true;
}

// Like the classic drawRect: the outline covers w + 1 by h + 1 units.
void CommandReplayer::paint(const DrawRect& c) {
  // Zero is allowed and still draws, because the outline is one unit larger than the size given.
  if (c.w < 0 || c.h < 0) return;
  setColor(c.rgb, c.alpha);
  const int z = zoom_;
  const int x = clampExtent(int64_t{c.x} * z), y = clampExtent(int64_t{c.y} * z);
  const int w = clampExtent((int64_t{c.w} + 1) * z), h = clampExtent((int64_t{c.h} + 1) * z);
  fillPixels(x, y, w, z);
  fillPixels(x, y + h - z, w, z);
  // The side bars leave out the rows the horizontal bars have painted; going over them again would
  // blend the corners of a translucent outline twice.
  fillPixels(x, y + z, z, h - 2 * z);
  fillPixels(x + w - z, y + z, z, h - 2 * z);
}

void CommandReplayer::paint(const DrawLine& c) {
  setColor(c.rgb, c.alpha);
  const int z = zoom_;
  const int x1 = clampExtent(int64_t{c.x1} * z), y1 = clampExtent(int64_t{c.y1} * z);
  const int x2 = clampExtent(int64_t{c.x2} * z), y2 = clampExtent(int64_t{c.y2} * z);
  // Both end units belong to the line. From x 2 to 5 at zoom 2 that is 10 - 4 + 2 = 8 pixels, or
  // four units. min and abs make the order of the ends irrelevant.
  if (y1 == y2 || x1 == x2) {
    fillPixels(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + z, std::abs(y2 - y1) + z);
    return;
  }
  // A slanted line gets its thickness from z * z copies, each shifted by one pixel within the
  // unit.
  for (int dy = 0; dy < z; ++dy) {
    for (int dx = 0; dx < z; ++dx) SDL_RenderDrawLine(renderer_, x1 + dx, y1 + dy, x2 + dx, y2 + dy);
  }
}

// Scanlines inside a box whose corners are quarter ellipses of arcW × arcH.
void CommandReplayer::roundRect(int64_t x, int64_t y, int64_t w, int64_t h, int arcW, int arcH,
                                bool fill) {
  const int z = zoom_;
  const int px = clampExtent(x * z), py = clampExtent(y * z);
  const int pw = std::min(clampExtent(w * z), MAX_PIXEL_EXTENT);
  const int ph = std::min(clampExtent(h * z), MAX_PIXEL_EXTENT);
  if (pw <= 0 || ph <= 0) return;
  // The arcs are full widths and heights, so the radii are half of them. The cap at half the box
  // turns oversized arcs into an ellipse and keeps the rows from getting a negative length.
  const double rx = std::clamp(arcW * static_cast<double>(z) / 2.0, 0.0, pw / 2.0);
  const double ry = std::clamp(arcH * static_cast<double>(z) / 2.0, 0.0, ph / 2.0);
  auto inset = [&](int row) {  // horizontal inset of the row's ends
    // Measured at the row's centre from the nearer edge. With both radii 4, row 0 lies 0.5 inside:
    // t is 0.875 and the inset 4 - 4 * 0.484 = 2.06, rounded to 2. Rows beyond the corners have no
    // inset.
    const double fromEdge = std::min(row + 0.5, ph - row - 0.5);
    if (ry <= 0 || fromEdge >= ry) return 0;
    const double t = (ry - fromEdge) / ry;
    return static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1 - t * t))));
  };
  for (int row = 0; row < ph; ++row) {
    const int in = inset(row);
    const bool edgeRow = row < z || row >= ph - z;
    if (fill || edgeRow) {
      fillPixels(px + in, py + row, pw - 2 * in, 1);
    } else {
      // Near the top and bottom the curve runs almost flat, so each piece must reach as far as its
      // neighbour's start or the outline would have holes. With insets of 1 here and 4 in the row
      // above, it is 4 pixels long at zoom 1.
      const int next = std::max(inset(row - 1), inset(row + 1));
      const int span = std::max(z, std::abs(next - in) + 1);
      fillPixels(px + in, py + row, span, 1);
      fillPixels(px + pw - in - span, py + row, span, 1);
    }
  }
}

void CommandReplayer::paint(const FillRoundRect& c) {
  setColor(c.rgb, c.alpha);
  roundRect(c.x, c.y, c.w, c.h, c.arcW, c.arcH, true);
}

void CommandReplayer::paint(const DrawRoundRect& c) {
  setColor(c.rgb, c.alpha);
  // The outline reaches one unit further than the fill of the same size, as with DrawRect.
  roundRect(c.x, c.y, int64_t{c.w} + 1, int64_t{c.h} + 1, c.arcW, c.arcH, false);
}

// Pixels of the ellipse inside the box whose angle (counter-clockwise from 3 o'clock, y up)
// lies in the arc; an outline keeps only the pixels near the ellipse.
void CommandReplayer::arc(int64_t x, int64_t y, int64_t w, int64_t h, int start, int extent,
                          bool fill) {
  const int z = zoom_;
  const int px = clampExtent(x * z), py = clampExtent(y * z);
  // Every pixel of the box is tested, so this lower cap bounds the work at about 4.2 million
  // tests.
  const int pw = std::min(clampExtent(w * z), 2048);
  const int ph = std::min(clampExtent(h * z), 2048);
  int64_t from64 = start, extent64 = extent;
  if (pw <= 0 || ph <= 0 || extent64 == 0) return;
  // The same sweep seen from its other end: start 90 with extent -60 becomes start 30 with extent
  // 60.
  if (extent64 < 0) {
    from64 += extent64;
    extent64 = -extent64;
  }
  const bool full = extent64 >= 360;
  // The remainder of a negative number is negative in C++: -30 stays -30 until 360 is added, which
  // gives 330.
  const double from = static_cast<double>(((from64 % 360) + 360) % 360);
  const double rx = pw / 2.0, ry = ph / 2.0;
  // The inner edge of an outline, one unit inside, as a share of the radius: 40 pixels wide at
  // zoom 2 gives 1 - 2 / 20 = 0.9. In a very thin box it drops to 0, and the 1e-9 below prevents a
  // division by zero.
  const double ringX = std::max(0.0, 1 - z / rx), ringY = std::max(0.0, 1 - z / ry);
  std::vector<SDL_Point> points;
  for (int j = 0; j < ph; ++j) {
    for (int i = 0; i < pw; ++i) {
      // Both are shares of the radius, with dy pointing up. The angle is therefore measured on the
      // ellipse stretched to a circle: 45 degrees points at the corner of the box, however flat it
      // is.
      const double dx = (i + 0.5 - rx) / rx, dy = (ry - j - 0.5) / ry;
      const double d = dx * dx + dy * dy;
      if (d > 1) continue;
      if (!fill && (dx * dx) / (ringX * ringX + 1e-9) + (dy * dy) / (ringY * ringY + 1e-9) < 1) {
        continue;
      }
      if (!full) {
        double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
        if (a < 0) a += 360;
        // Degrees past the start, which also handles arcs across 3 o'clock: starting at 330 with
        // extent 60, a pixel at 10 degrees is 40 along and is kept.
        double rel = a - from;
        if (rel < 0) rel += 360;
        if (rel > static_cast<double>(extent64)) continue;
      }
      points.push_back({px + i, py + j});
    }
  }
  if (!points.empty()) SDL_RenderDrawPoints(renderer_, points.data(), static_cast<int>(points.size()));
}

void CommandReplayer::paint(const FillArc& c) {
  setColor(c.rgb, c.alpha);
  arc(c.x, c.y, c.w, c.h, c.startAngle, c.arcAngle, true);
}

void CommandReplayer::paint(const DrawArc& c) {
  setColor(c.rgb, c.alpha);
  arc(c.x, c.y, int64_t{c.w} + 1, int64_t{c.h} + 1, c.startAngle, c.arcAngle, false);
}

namespace {

// Holds only what changes the pixels. Position, anchor and alpha are applied when the texture is
// copied, so one texture serves them all.
std::string textKey(const DrawString& c, int pixelSize) {
  return std::to_string(pixelSize) + (c.bold ? "b" : "r") + std::to_string(c.rgb) + '|' + c.text;
}

// The caller frees the result, which is null when there is no font or rendering fails.
// composeShadowed reads the pixels as ARGB words, hence the conversion.
SDL_Surface* renderGlyphs(FontLibrary& fonts, const DrawString& c, int pixelSize) {
  TTF_Font* font = fonts.face(pixelSize, c.bold);
  if (!font) return nullptr;
  const SDL_Color colour{static_cast<Uint8>(c.rgb >> 16), static_cast<Uint8>(c.rgb >> 8),
                         static_cast<Uint8>(c.rgb), 255};
  SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, c.text.c_str(), colour);
  if (!glyphs || glyphs->format->format == SDL_PIXELFORMAT_ARGB8888) return glyphs;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(glyphs);
  return converted;
}

// The pixel `top` composited over the pixel `bottom` (straight alpha, ARGB).
uint32_t over(uint32_t top, uint32_t bottom) {
  const uint32_t ta = top >> 24, ba = bottom >> 24;
  // Besides saving work, this catches two fully transparent pixels, for which the division below
  // would be by zero.
  if (ta == 255 || ba == 0) return top;
  if (ta == 0) return bottom;
  const uint32_t bw = ba * (255 - ta);  // weight of the bottom colour, scaled by 255
  // With both alphas 128, bw is 128 * 127 = 16256 and a255 is 32640 + 16256 = 48896, which rounds
  // to an alpha of 192.
  const uint32_t a255 = ta * 255 + bw;  // resulting alpha, scaled by 255
  auto channel = [&](int shift) {
    const uint32_t t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
    return ((t * ta * 255 + b * bw) + a255 / 2) / a255;
  };
  return (((a255 + 127) / 255) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// The glyphs (of the text's colour) over their own shape in the shadow's colour, offset by
// `offset` pixels right and down.
SDL_Surface* composeShadowed(SDL_Surface* glyphs, uint32_t shadowRgb, int offset) {
  // Larger by the offset so the shadow is not cut off. The input surface is only read; the result
  // belongs to the caller.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, glyphs->w + offset, glyphs->h + offset,
                                                    32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  auto at = [](SDL_Surface* s, int x, int y) -> uint32_t& {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
  };
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < glyphs->w && y < glyphs->h; };
  for (int y = 0; y < out->h; ++y) {
    for (int x = 0; x < out->w; ++x) {
      const int sx = x - offset, sy = y - offset;
      // The shadow takes its alpha from the glyph, so smooth edges stay smooth. The colour is
      // merged with a plain or, which needs its top byte to be 0.
      const uint32_t shadow = inside(sx, sy) ? (at(glyphs, sx, sy) & 0xFF000000) | shadowRgb : 0;
      const uint32_t text = inside(x, y) ? at(glyphs, x, y) : 0;
      at(out, x, y) = over(text, shadow);
    }
  }
  return out;
}

// The shadow comes first in the list, one unit right and down; its colour may be anything. The
// sums are in 64 bits so that the largest coordinate does not overflow.
bool isShadowOf(const DrawString& shadow, const DrawString& text) {
  return shadow.alpha == 255 && text.alpha == 255 && int64_t{shadow.x} == int64_t{text.x} + 1 &&
         int64_t{shadow.y} == int64_t{text.y} + 1 && shadow.size == text.size &&
         shadow.bold == text.bold && shadow.anchor == text.anchor && shadow.text == text.text;
}

bool drawableText(const std::string& text) {
  // SDL_ttf receives a C string, which would end at an inner zero byte and show only part of the
  // text.
  return !text.empty() && text.find('\0') == std::string::npos;
}

}  // namespace

const CommandReplayer::TextTexture* CommandReplayer::keepText(std::string key,
                                                              SDL_Surface* surface) {
  // Takes over the surface and frees it. A failure stores nothing, so the next draw of the text
  // tries again. The returned pointer leads into texts_ and is good only until its entry is
  // replaced or erased.
  if (!surface) return nullptr;
  TextTexture entry;
  entry.w = surface->w;
  entry.h = surface->h;
  entry.lastUse = frame_;
  entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface));
  SDL_FreeSurface(surface);
  if (!entry.texture) return nullptr;
  SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  return &texts_.insert_or_assign(std::move(key), std::move(entry)).first->second;
}

const CommandReplayer::TextTexture* CommandReplayer::textTexture(const DrawString& c,
                                                                 int pixelSize) {
  std::string key = textKey(c, pixelSize);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    // Renewed on every hit, or a text on screen could be pruned as unused.
    it->second.lastUse = frame_;
    return &it->second;
  }
  return keepText(std::move(key), renderGlyphs(fonts_, c, pixelSize));
}

const CommandReplayer::TextTexture* CommandReplayer::shadowedTextTexture(
    const DrawString& shadow, const DrawString& text, int pixelSize) {
  // The zoom is part of the key because it is the shadow's offset: size 8 at zoom 2 and size 16 at
  // zoom 1 both give 16-pixel glyphs, but with shadows 2 and 1 pixels away.
  std::string key = textKey(text, pixelSize) + "|shadow" + std::to_string(shadow.rgb) + ':' +
                    std::to_string(zoom_);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUse = frame_;
    return &it->second;
  }
  SDL_Surface* glyphs = renderGlyphs(fonts_, text, pixelSize);
  if (!glyphs) return nullptr;
  SDL_Surface* composed = composeShadowed(glyphs, shadow.rgb, zoom_);
  SDL_FreeSurface(glyphs);
  return keepText(std::move(key), composed);
}

void CommandReplayer::paint(const DrawString& c) {
  if (!drawableText(c.text)) return;
  // The size is limited before scaling, so zoom 8 gives at most 512 pixels.
  const TextTexture* t = textTexture(c, std::clamp(c.size, 1, 64) * zoom_);
  if (!t) return;
  const SDL_Point at = anchored(clampExtent(int64_t{c.x} * zoom_),
                                clampExtent(int64_t{c.y} * zoom_), t->w, t->h, c.anchor);
  const SDL_Rect dst{at.x, at.y, t->w, t->h};
  // The texture keeps the alpha of its last use, so it is set for each copy.
  SDL_SetTextureAlphaMod(t->texture.get(), c.alpha);
  SDL_RenderCopy(renderer_, t->texture.get(), nullptr, &dst);
}

// Names are drawn over a dark copy of themselves; as one texture that is one copy, not two.
// Only opaque pairs: a faded pair would show the shadow through the text.
bool CommandReplayer::paintShadowedText(const DrawCommand& first, const DrawCommand& second) {
  const auto* shadow = std::get_if<DrawString>(&first);
  const auto* text = std::get_if<DrawString>(&second);
  // False leaves both commands to the ordinary path, where the shadow is drawn and then the text;
  // true means that both are dealt with.
  if (!shadow || !text || clippedOut_ || !isShadowOf(*shadow, *text)) return false;
  if (!drawableText(text->text)) return true;  // neither would be drawn
  const TextTexture* t = shadowedTextTexture(*shadow, *text, std::clamp(text->size, 1, 64) * zoom_);
  if (!t) return false;
  // The text's own box is anchored; the shadow reaches zoom_ pixels further right and down.
  const SDL_Point at = anchored(clampExtent(int64_t{text->x} * zoom_),
                                clampExtent(int64_t{text->y} * zoom_), t->w - zoom_,
                                t->h - zoom_, text->anchor);
  const SDL_Rect dst{at.x, at.y, t->w, t->h};
  SDL_SetTextureAlphaMod(t->texture.get(), 255);
  SDL_RenderCopy(renderer_, t->texture.get(), nullptr, &dst);
  return true;
}

const CommandReplayer::ImageTexture* CommandReplayer::imageTexture(const Image& image) {
  auto& entry = images_[image.id()];
  // A live picture is the only one at its address, so a kept entry that has not expired is
  // this picture's.
  if (!entry.texture || entry.source.expired()) {
    entry.source = image.weak();
    // Checked on the picture's own surface, because isOpaque accepts RGBA32 only and would reject
    // the converted one.
    entry.opaque = isOpaque(image.surface());
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(image.surface(), SDL_PIXELFORMAT_ARGB8888, 0);
    entry.texture.reset(converted ? SDL_CreateTextureFromSurface(renderer_, converted) : nullptr);
    if (converted) SDL_FreeSurface(converted);
  }
  // After a failed upload the entry has no texture, so the next draw tries again.
  return entry.texture ? &entry : nullptr;
}

// Opaque pictures drawn unfaded 1:1 are plain copies; anything else blends.
void CommandReplayer::prepareCopy(const ImageTexture& t, uint8_t alpha, bool mayCopyOpaque) {
  // Both settings stay with a texture shared by all draws of the picture, so each copy sets them
  // anew.
  const bool copy = mayCopyOpaque && t.opaque && alpha == 255;
  SDL_SetTextureBlendMode(t.texture.get(), copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(t.texture.get(), alpha);
}

void CommandReplayer::paint(const DrawImage& c) {
  const ImageTexture* t = imageTexture(c.image);
  if (!t) return;
  // Only the position is scaled; the picture's size is already in pixels.
  const int w = c.image.getWidth(), h = c.image.getHeight();
  const SDL_Point at = anchored(clampExtent(int64_t{c.x} * zoom_),
                                clampExtent(int64_t{c.y} * zoom_), w, h, c.anchor);
  const SDL_Rect dst{at.x, at.y, w, h};
  prepareCopy(*t, c.alpha, true);
  SDL_RenderCopy(renderer_, t->texture.get(), nullptr, &dst);
}

void CommandReplayer::paint(const DrawRegion& c) {
  const ImageTexture* texture = imageTexture(c.image);
  if (!texture) return;
  const int z = zoom_;
  // The source rectangle in picture pixels, kept inside the picture.
  const int64_t sx = std::clamp<int64_t>(int64_t{c.srcX} * z, 0, c.image.getWidth());
  const int64_t sy = std::clamp<int64_t>(int64_t{c.srcY} * z, 0, c.image.getHeight());
  // The size is cut to what remains beyond the corner. In a picture 100 pixels wide, srcX 40 and
  // srcW 20 at zoom 2 ask for 40 pixels from 80 on and get 20.
  const int64_t sw = std::clamp<int64_t>(int64_t{c.srcW} * z, 0, c.image.getWidth() - sx);
  const int64_t sh = std::clamp<int64_t>(int64_t{c.srcH} * z, 0, c.image.getHeight() - sy);
  if (sw <= 0 || sh <= 0) return;
  const SDL_Rect src{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sw),
                     static_cast<int>(sh)};
  const RegionTransform t = regionTransform(c.transform);
  // The anchor applies to the box as seen after the turn. A 40x20 source turned by 90 degrees at
  // (100, 100), top left, fills a 20x40 box; the unturned destination starts at (90, 110), and
  // both have their centre at (110, 120).
  const int boxW = t.swapsSides ? src.h : src.w, boxH = t.swapsSides ? src.w : src.h;
  const SDL_Point at = anchored(clampExtent(int64_t{c.x} * z), clampExtent(int64_t{c.y} * z),
                                boxW, boxH, c.anchor);
  // SDL rotates about the centre of the unrotated destination; centre it on the box.
  const SDL_Rect dst{at.x + boxW / 2 - src.w / 2, at.y + boxH / 2 - src.h / 2, src.w, src.h};
  const bool plain = t.angle == 0 && t.flip == SDL_FLIP_NONE;
  prepareCopy(*texture, c.alpha, plain);
  if (plain) {
    SDL_RenderCopy(renderer_, texture->texture.get(), &src, &dst);
  } else {
    SDL_RenderCopyEx(renderer_, texture->texture.get(), &src, &dst, t.angle, nullptr, t.flip);
  }
}

void CommandReplayer::paint(const DrawImageScaled& c) {
  const ImageTexture* t = imageTexture(c.image);
  // Unlike DrawImage, the width and height are canvas units here and grow with the zoom.
  if (!t || c.w <= 0 || c.h <= 0) return;
  const SDL_Rect dst{clampExtent(int64_t{c.x} * zoom_), clampExtent(int64_t{c.y} * zoom_),
                     std::min(clampExtent(int64_t{c.w} * zoom_), MAX_PIXEL_EXTENT),
                     std::min(clampExtent(int64_t{c.h} * zoom_), MAX_PIXEL_EXTENT)};
  prepareCopy(*t, c.alpha, false);  // stretching keeps the blending path it always had
  SDL_RenderCopy(renderer_, t->texture.get(), nullptr, &dst);
}

void CommandReplayer::paint(const SetClip& c) {
  if (c.w <= 0 || c.h <= 0) {
    clippedOut_ = true;  // SDL takes an empty clip as "no clip"; we mean "nothing shows"
    return;
  }
  // A usable clip also ends an earlier empty one, so drawing resumes.
  clippedOut_ = false;
  clipped_ = true;
  const SDL_Rect r{clampExtent(int64_t{c.x} * zoom_), clampExtent(int64_t{c.y} * zoom_),
                   std::min(clampExtent(int64_t{c.w} * zoom_), MAX_PIXEL_EXTENT),
                   std::min(clampExtent(int64_t{c.h} * zoom_), MAX_PIXEL_EXTENT)};
  SDL_RenderSetClipRect(renderer_, &r);
}

void CommandReplayer::paint(const ResetClip&) {
  // Both flags and SDL's rectangle change together; a stale clipped_ would keep the layer picture
  // from being used.
  clippedOut_ = clipped_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void CommandReplayer::pruneCaches() {
  // Entries of pictures that are gone are dropped every frame, while texts are left alone until
  // there are too many. Erasing after the last command keeps the pointers the paint methods hold
  // valid while they are in use.
  std::erase_if(images_, [](const auto& kv) { return kv.second.source.expired(); });
  if (texts_.size() <= MAX_TEXT_TEXTURES) return;
  // Drop what was not used in this frame; a frame's own texts always stay.
  std::erase_if(texts_, [this](const auto& kv) { return kv.second.lastUse != frame_; });
}

}  // namespace kvo

/*
 * Holds the latest command list and turns it into pixels on a software surface when a picture is
 * requested. render marks the kept list undrawn and drawKeptFrame clears that mark, so saving
 * twice replays once. Surface, renderer and replayer depend on one another in that order and are
 * made and destroyed together, also on a resize.
 */
#include "platform/HeadlessBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/CommandReplayer.h"

namespace kvo {
namespace {
constexpr int MAX_SIDE = 8192;
}

HeadlessBackend::HeadlessBackend(FontLibrary& fonts, int width, int height)
    : fonts_(fonts), width_(std::clamp(width, 1, MAX_SIDE)), height_(std::clamp(height, 1, MAX_SIDE)) {
  createTarget();
}

HeadlessBackend::~HeadlessBackend() { destroyTarget(); }

// Each step needs the one before it; after a failure the remaining members stay null, which
// drawKeptFrame and savePng test for.
void HeadlessBackend::createTarget() {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) return;
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_) replayer_ = std::make_unique<CommandReplayer>(renderer_, fonts_);
}

void HeadlessBackend::destroyTarget() {
  // Reverse order of creation: the replayer's textures belong to the renderer, and the renderer
  // draws into the surface.
  replayer_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

void HeadlessBackend::render(const mGraphics& g) {
  keptFrame_ = g;  // assignment reuses the kept list's storage frame after frame
  keptFrameDrawn_ = false;
}

void HeadlessBackend::drawKeptFrame() {
  if (keptFrameDrawn_ || !replayer_) return;
  keptFrameDrawn_ = true;
  replayer_->replay(keptFrame_);
  // SDL may queue drawing calls; presenting flushes them into the surface, which savePng then
  // reads.
  SDL_RenderPresent(renderer_);
}

bool HeadlessBackend::savePng(const std::filesystem::path& file, std::string* error) {
  drawKeptFrame();
  if (!surface_) {
    if (error) *error = "no frame to save";
    return false;
  }
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    if (error) *error = "cannot write " + file.string() + ": " + IMG_GetError();
    return false;
  }
  return true;
}

void HeadlessBackend::resize(int width, int height, bool fullScreen) {
  fullScreen_ = fullScreen;
  width = std::clamp(width, 1, MAX_SIDE);
  height = std::clamp(height, 1, MAX_SIDE);
  if (width == width_ && height == height_ && surface_) return;
  // A new target starts black, as a resized window does until the next frame.
  keptFrame_.xoaDanhSachLenh();
  // Nothing is left to replay, so savePng writes the black surface as it is until render brings
  // another list.
  keptFrameDrawn_ = true;
  destroyTarget();
  width_ = width;
  height_ = height;
  createTarget();
}

}  // namespace kvo

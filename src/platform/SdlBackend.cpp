/*
 * Runs an SDL window as the source of input and the place where frames appear. poll() turns SDL
 * events into RawInput, render() replays a frame's drawing commands into a texture, and show()
 * copies that texture to the window, so the last picture can be shown again without being redrawn.
 * Window, renderer, texture and replayer are built in that order by open() and released in reverse
 * by the destructor. The width and height held here set the texture's size and scale finger
 * positions, so a change of size also replaces the texture.
 */
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/CommandReplayer.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

constexpr int MAX_SIDE = 8192;
// A player cannot shrink the window below this: the screens' buttons would no longer fit.
constexpr int MIN_WIDTH = 480, MIN_HEIGHT = 320;

bool shiftIn(Uint16 mod) { return (mod & KMOD_SHIFT) != 0; }

}  // namespace

SdlBackend::SdlBackend(int width, int height)
    : width_(std::clamp(width, 1, MAX_SIDE)), height_(std::clamp(height, 1, MAX_SIDE)) {}

// Once the video subsystem is up, the backend object owns the cleanup: each early return below
// destroys it, and its destructor copes with whatever was not created yet. The error text is
// copied from SDL before that cleanup runs.
std::unique_ptr<SdlBackend> SdlBackend::open(FontLibrary& fonts, int width, int height,
                                             std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot open a window (no display?): ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlBackend> backend(new SdlBackend(width, height));
  backend->window_ = SDL_CreateWindow("Kovara Online", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      backend->width_, backend->height_,
                                      SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!backend->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // A smaller window asked for keeps its size; the bound is for the player's resizing.
  SDL_SetWindowMinimumSize(backend->window_, std::min(backend->width_, MIN_WIDTH),
                           std::min(backend->height_, MIN_HEIGHT));
  backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!backend->renderer_) {
    // Fallback for machines where no accelerated renderer with texture targets can be created.
    backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  // The order of the test matters: createFrameTexture() needs a renderer and runs only if there is
  // one.
  if (!backend->renderer_ || !backend->createFrameTexture()) {
    if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
    return nullptr;
  }
  backend->replayer_ = std::make_unique<CommandReplayer>(backend->renderer_, fonts);
  SDL_StopTextInput();  // on only while a text field wants it
  return backend;
}

SdlBackend::~SdlBackend() {
  // The replayer was built on the renderer, so it goes first. The texture must also go before the
  // renderer, because destroying an SDL renderer frees its textures, and the window goes last.
  replayer_.reset();
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Replaces the frame texture with one of the current width_ and height_. The old picture is lost,
// and the new texture is cleared to opaque black because SDL leaves its initial contents
// undefined.
bool SdlBackend::createFrameTexture() {
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
  // The old pointer has already been overwritten, so after a failure frame_ is null rather than
  // dangling; render() and show() check for that.
  if (!frame_) return false;
  SDL_SetRenderTarget(renderer_, frame_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

// Drains SDL's queue and appends to out in arrival order. Inside the switch, break leads to the
// push_back below, while continue drops the event and fetches the next one.
void SdlBackend::poll(std::vector<RawInput>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    RawInput in;
    switch (e.type) {
      case SDL_QUIT: in.kind = RawInput::Kind::Quit; break;
      case SDL_APP_WILLENTERBACKGROUND: in.kind = RawInput::Kind::Pause; break;
      case SDL_APP_DIDENTERFOREGROUND: in.kind = RawInput::Kind::Resume; break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        in.kind = e.type == SDL_FINGERDOWN   ? RawInput::Kind::FingerDown
                  : e.type == SDL_FINGERUP ? RawInput::Kind::FingerUp
                                           : RawInput::Kind::FingerMove;
        in.finger = static_cast<int64_t>(e.tfinger.fingerId);
        // SDL reports fingers as fractions of the window, unlike the mouse. At a width of 1024, an
        // x of 0.25 becomes pixel 256.
        in.x = std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(width_);
        in.y = std::clamp(e.tfinger.y, 0.0f, 1.0f) * static_cast<float>(height_);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches come as fingers; the mouse SDL makes of them would press twice.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) continue;
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? RawInput::Kind::PointerDown : RawInput::Kind::PointerUp;
        in.x = static_cast<float>(e.button.x);
        in.y = static_cast<float>(e.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
        in.kind = RawInput::Kind::PointerMove;
        in.x = static_cast<float>(e.motion.x);
        in.y = static_cast<float>(e.motion.y);
        break;
      case SDL_MOUSEWHEEL:
        in.kind = RawInput::Kind::Scroll;
        in.scroll = e.wheel.preciseY;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        in.kind = e.type == SDL_KEYDOWN ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
        in.keyCode = e.key.keysym.sym;
        in.shift = shiftIn(e.key.keysym.mod);
        break;
      case SDL_TEXTINPUT:
        in.kind = RawInput::Kind::Text;
        // Copies the text out of the event, whose buffer is reused by the next poll.
        in.text = e.text.text;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          in.kind = RawInput::Kind::FocusLost;
          break;
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Size changes are handled here and not passed on as input. The new size must be stored
          // first, since createFrameTexture() reads it.
          width_ = std::clamp(e.window.data1, 1, MAX_SIDE);
          height_ = std::clamp(e.window.data2, 1, MAX_SIDE);
          createFrameTexture();
        }
        continue;
      default: continue;
    }
    out.push_back(std::move(in));
  }
}

// Draws into the kept texture, not the window; nothing is visible until show(). The target is set
// back to the window afterwards because show() draws to whichever target is current.
void SdlBackend::render(const mGraphics& g) {
  if (!frame_) return;
  SDL_SetRenderTarget(renderer_, frame_);
  replayer_->replay(g);
  SDL_SetRenderTarget(renderer_, nullptr);
}

void SdlBackend::show() {
  // The back buffer's contents are undefined after a present, so each show starts from black,
  // which is also what appears when there is no frame texture.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// Reads the kept texture rather than the window, so the picture is the last rendered frame whether
// or not it has been shown. Both failures after the surface exists fall through to the single
// SDL_FreeSurface.
bool SdlBackend::savePng(const std::filesystem::path& file, std::string* error) {
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) {
    if (error) *error = std::string("cannot capture the frame: ") + SDL_GetError();
    return false;
  }
  SDL_SetRenderTarget(renderer_, frame_);
  // Reads from the current render target, so it has to stay between the two target switches.
  const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
  SDL_SetRenderTarget(renderer_, nullptr);
  bool ok = read == 0;
  if (!ok && error) *error = std::string("cannot read the frame: ") + SDL_GetError();
  if (ok && IMG_SavePNG(shot, file.c_str()) != 0) {
    ok = false;
    if (error) *error = "cannot write " + file.string() + ": " + IMG_GetError();
  }
  SDL_FreeSurface(shot);
  return ok;
}

void SdlBackend::resize(int width, int height, bool fullScreen) {
  width = std::clamp(width, 1, MAX_SIDE);
  height = std::clamp(height, 1, MAX_SIDE);
  // The mode changes before the size, so that when leaving full screen the requested size applies
  // to a normal window.
  if (fullScreen != fullScreen_) {
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullScreen_ = fullScreen;
  }
  if (fullScreen) {
    // Desktop full screen takes the desktop's size, so the requested width and height are replaced
    // by what the window really has.
    SDL_GetWindowSize(window_, &width, &height);
  } else {
    SDL_SetWindowSize(window_, width, height);
  }
  // An unchanged size keeps the texture and the picture in it.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  if (!createFrameTexture()) mSystem::warn(std::string("window: cannot resize the frame: ") + SDL_GetError());
}

void SdlBackend::setIcon(const std::filesystem::path& picture) {
  SDL_Surface* icon = IMG_Load(picture.c_str());
  if (!icon) {
    mSystem::warn("window: no icon from " + picture.string() + ": " + IMG_GetError());
    return;
  }
  // Window managers expect a square icon: the picture keeps its proportions, centred.
  constexpr int SIDE = 64;
  SDL_Surface* square = SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, 32, SDL_PIXELFORMAT_ARGB8888);
  if (square) {
    SDL_FillRect(square, nullptr, SDL_MapRGBA(square->format, 0, 0, 0, 0));
    // The smaller ratio makes both sides fit. A 128 by 32 picture gets a scale of 0.5, becomes 64
    // by 16 and sits at y = 24. The max(1, ...) below keeps a very thin picture from rounding to
    // nothing.
    const double scale = std::min(static_cast<double>(SIDE) / icon->w, static_cast<double>(SIDE) / icon->h);
    SDL_Rect to{0, 0, std::max(1, static_cast<int>(icon->w * scale)), std::max(1, static_cast<int>(icon->h * scale))};
    to.x = (SIDE - to.w) / 2;
    to.y = (SIDE - to.h) / 2;
    // Without blending the blit copies the picture's alpha as it is, so transparent parts stay
    // transparent in the icon.
    SDL_SetSurfaceBlendMode(icon, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(icon, nullptr, square, &to);
    SDL_SetWindowIcon(window_, square);
    // SDL keeps its own copy of the icon, so the surface can be freed at once.
    SDL_FreeSurface(square);
  }
  SDL_FreeSurface(icon);
}

void SdlBackend::startTextInput() { SDL_StartTextInput(); }

void SdlBackend::stopTextInput() { SDL_StopTextInput(); }

}  // namespace kvo

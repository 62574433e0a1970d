/*
 * Opens faces on demand and measures text with them, remembering both faces and widths. Creation
 * goes through open, which starts SDL_ttf and loads one regular and one bold face before handing
 * the library out; the destructor shuts SDL_ttf down again.
 */
#include "platform/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>

namespace kvo {

void FontLibrary::FaceCloser::operator()(_TTF_Font* f) const { TTF_CloseFont(f); }

FontLibrary::FontLibrary(std::filesystem::path regular, std::filesystem::path bold)
    : regular_(std::move(regular)), bold_(std::move(bold)) {}

std::unique_ptr<FontLibrary> FontLibrary::open(const std::filesystem::path& regular,
                                               const std::filesystem::path& bold,
                                               std::string* error) {
  for (const auto& path : {regular, bold}) {
    // Checked before TTF_Init, so this early return has nothing to shut down.
    if (!std::ifstream(path, std::ios::binary).good()) {
      if (error) {
        *error = std::string("font not found: ") + path.string() + " (install the package " +
                 FONT_PACKAGE + ")";
      }
      return nullptr;
    }
  }
  if (TTF_Init() != 0) {
    if (error) *error = std::string("cannot start the font renderer: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<FontLibrary> library(new FontLibrary(regular, bold));
  // From here the library owns the TTF_Init: returning null destroys it, and its destructor calls
  // TTF_Quit.
  if (!library->face(12, false) || !library->face(12, true)) {
    if (error) {
      *error = std::string("font unreadable: ") + regular.string() + " or " + bold.string() +
               " (reinstall the package " + FONT_PACKAGE + ")";
    }
    return nullptr;
  }
  return library;
}

FontLibrary::~FontLibrary() {
  // Faces must be closed while SDL_ttf still runs; left to member destruction, they would be
  // closed after TTF_Quit.
  faces_.clear();
  TTF_Quit();
}

_TTF_Font* FontLibrary::face(int pixelSize, bool bold) {
  // Clamped before the key is built, so sizes 256 and 300 share one face.
  const int size = std::clamp(pixelSize, 4, 256);
  auto key = std::make_pair(size, bold);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  TTF_Font* font = TTF_OpenFont((bold ? bold_ : regular_).c_str(), size);
  if (!font) return nullptr;
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  return faces_.emplace(key, std::unique_ptr<_TTF_Font, FaceCloser>(font)).first->second.get();
}

int FontLibrary::textWidth(std::string_view utf8, int pixelSize, bool bold) {
  if (utf8.empty()) return 0;
  // Size, style letter, then text: bold "ab" at 12 pixels gives "12bab". The letter ends the
  // digits, so text that starts with a digit cannot be mistaken for part of the size.
  std::string key = std::to_string(std::clamp(pixelSize, 4, 256)) + (bold ? 'b' : 'r');
  key.append(utf8);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  TTF_Font* font = face(pixelSize, bold);
  if (!font) return 0;
  int w = 0, h = 0;
  const std::string text(utf8);
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) w = 0;
  // A full memo is emptied whole instead of tracking which entries are old; words still in use are
  // simply measured again.
  if (widths_.size() >= MAX_MEASURED) widths_.clear();
  widths_.emplace(std::move(key), w);
  return w;
}

int FontLibrary::lineHeight(int pixelSize, bool bold) {
  TTF_Font* font = face(pixelSize, bold);
  return font ? TTF_FontHeight(font) : 0;
}

}  // namespace kvo

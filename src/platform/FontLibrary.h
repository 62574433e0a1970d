#pragma once
// TrueType text for every letter of Vietnamese: DejaVu Sans through SDL_ttf. Works with
// no display (measuring and rendering only need the font file). Owned by the Engine.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct _TTF_Font;

namespace kvo {

class FontLibrary {
 public:
  static constexpr const char* DEFAULT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* DEFAULT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr const char* FONT_PACKAGE = "fonts-dejavu-core";

  // Opens the fonts; none, with one line naming the package and the path in *error, when a
  // file is missing or unreadable.
  static std::unique_ptr<FontLibrary> open(const std::filesystem::path& regular = DEFAULT_REGULAR,
                                           const std::filesystem::path& bold = DEFAULT_BOLD,
                                           std::string* error = nullptr);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The face at a pixel size (clamped to 4..256); cached.
  _TTF_Font* face(int pixelSize, bool bold);
  // Width and line height in pixels of UTF-8 text at a pixel size.
  int textWidth(std::string_view utf8, int pixelSize, bool bold);
  int lineHeight(int pixelSize, bool bold);

 private:
  FontLibrary(std::filesystem::path regular, std::filesystem::path bold);
  struct FaceCloser {
    void operator()(_TTF_Font* f) const;
  };
  std::filesystem::path regular_, bold_;
  std::map<std::pair<int, bool>, std::unique_ptr<_TTF_Font, FaceCloser>> faces_;
  // Interface code measures the same words every frame; a bounded memo keeps that cheap.
  static constexpr size_t MAX_MEASURED = 8192;
  std::unordered_map<std::string, int> widths_;
};

}  // namespace kvo

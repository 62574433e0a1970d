/*
 * Wraps text for a given font by handing splitToLines the font's getWidth as its measure.
 */
#include "shell/TextLines.h"

#include "platform/mFont.h"

namespace kvo {

std::vector<std::string> splitFontArray(const mFont& font, std::string_view text, int maxWidth) {
  return splitToLines(text, maxWidth, [&font](std::string_view s) { return font.getWidth(s); });
}

}  // namespace kvo

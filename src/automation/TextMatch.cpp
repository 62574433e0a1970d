/*
 * Folds UTF-8 text through ICU with Vietnamese rules, so accented letters match too;
 * containsIgnoreCase folds both sides before a plain search, and an empty word matches everything.
 */
#include "automation/TextMatch.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kvo {

std::string toLowerUtf8(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale("vi"));
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool containsIgnoreCase(std::string_view text, std::string_view word) {
  return toLowerUtf8(text).find(toLowerUtf8(word)) != std::string::npos;
}

}  // namespace kvo

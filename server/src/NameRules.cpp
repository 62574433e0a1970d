/*
 * Decides whether account and character names are acceptable and reduces them to the keys they are
 * compared by. The checks run in order and return the text for the first rule broken, or nullopt
 * when all pass. They do not look for duplicates; that takes the key functions, which do no
 * validation themselves.
 */
#include "NameRules.h"

#include <algorithm>
#include <cctype>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/base/Text.h"

namespace kvo::server {

namespace {

constexpr const char* kEmailInvalid = "Địa chỉ email không hợp lệ, ví dụ: tenban@gmail.com hoặc tenban@yahoo.com";

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool validUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xE1 >> 4 is 14, so three bytes. A stray
    // continuation byte or an impossible lead gives 0 and is refused.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Tested before the continuation bytes are read, so a sequence cut off at the end is not read
    // past.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

bool hasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Characters that print as nothing, move the text or look like a plain space.
bool hasInvisible(std::string_view s) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(s.size());
  while (i < length) {
    UChar32 c = 0;
    // Advances i past the character it decodes, which is what moves the loop on.
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, length, c);
    // A negative value means an ill-formed sequence, including overlong forms and encoded
    // surrogates, which the bit tests in validUtf8 do not examine.
    if (c < 0) return true;
    switch (u_charType(c)) {
      case U_CONTROL_CHAR:
      case U_FORMAT_CHAR:
      case U_LINE_SEPARATOR:
      case U_PARAGRAPH_SEPARATOR:
        return true;
      case U_SPACE_SEPARATOR:
        if (c != ' ') return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

std::string accountNameKey(std::string_view name) {
  std::string k(name);
  // Taking unsigned char matters: tolower is undefined for negative values other than EOF, which
  // bytes above 0x7F become where char is signed.
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

std::string characterNameKey(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  // If ICU cannot supply or apply the folding, the key falls back to plain lower-casing, which
  // does not unite composed and decomposed spellings.
  if (U_FAILURE(status)) return accountNameKey(name);
  const icu::UnicodeString folded =
      fold->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))), status);
  if (U_FAILURE(status)) return accountNameKey(name);
  std::string out;
  folded.toUTF8String(out);
  return out;
}

std::optional<std::string> checkRegistration(std::string_view user, std::string_view password) {
  if (user.empty()) return "Bạn chưa nhập email hoặc số di động.";
  if (password.empty()) return "Bạn chưa nhập mật khẩu";
  if (Utf8Chars::count(user) <= 4) return "Tên tài khoản phải nhiều hơn 5 ký tự";
  if (user.size() > MAX_ACCOUNT_NAME_BYTES) return "Tên tài khoản quá dài";
  if (password.size() > MAX_PASSWORD_BYTES) return "Mật khẩu quá dài";
  if (!validUtf8(user) || hasControl(user) || !validUtf8(password)) return kEmailInvalid;
  // A name of digits alone is taken as a phone number: 8 to 12 digits starting with 0 or 84, so
  // 0912345678 passes. Anything else must contain both an @ and a dot.
  if (allDigits(user)) {
    const bool prefix = user.starts_with("0") || user.starts_with("84");
    if (user.size() < 8 || user.size() > 12 || !prefix)
      return "Số di động không hợp lệ. Xin nhập theo mẫu 0912345678 hoặc 84918765432";
    return std::nullopt;
  }
  if (user.find('@') == std::string_view::npos || user.find('.') == std::string_view::npos) return kEmailInvalid;
  return std::nullopt;
}

std::optional<std::string> checkCharacterName(std::string_view name) {
  if (name.empty()) return "Bạn chưa nhập tên nhân vật";
  if (!validUtf8(name) || hasControl(name) || hasInvisible(name)) return "Tên nhân vật không hợp lệ";
  const size_t n = Utf8Chars::count(name);
  // Lengths 5 to 15 pass, counted by Utf8Chars rather than in bytes.
  if (n <= 4) return "Tên nhân vật quá ngắn";
  if (n >= 16) return "Tên nhân vật không được quá 15 kí tự";
  return std::nullopt;
}

}  // namespace kvo::server

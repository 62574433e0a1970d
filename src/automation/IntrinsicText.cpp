/*
 * Finds the name and the percentage in an intrinsic's text by searching for fixed marks, then
 * reads the number between a mark and the next "%". A text that does not fit gives an empty result
 * instead of an error.
 */
#include "automation/IntrinsicText.h"

#include <charconv>

#include "platform/base/Text.h"

namespace kvo {

namespace {

constexpr std::string_view UNDER = "dưới ", UP_TO = "đến ";

// The whole number from `from` up to "%" (spaces around it allowed).
std::optional<int32_t> percentFrom(std::string_view text, size_t from) {
  const size_t pct = text.find('%', from);
  if (pct == std::string_view::npos) return std::nullopt;
  const std::string_view digits = trim(text.substr(from, pct - from));
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole piece must be a number. From "+5 đến 15%" the piece is "5 đến 15", where reading
  // stops after the 5, so there is no value; intrinsicMaximum() reads 15 from the same text.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

IntrinsicText parseIntrinsic(std::string_view text) {
  // The "+" is looked for first and wins over "dưới ". Without one, valueFrom is meaningless until
  // it is set again below.
  size_t nameEnd = text.find('+'), valueFrom = nameEnd + 1;
  if (nameEnd == std::string_view::npos) {
    nameEnd = text.find(UNDER);
    if (nameEnd == std::string_view::npos) return {};
    // UNDER.size() counts bytes, not letters, which matches the byte positions find() returns.
    valueFrom = nameEnd + UNDER.size();
  }
  return {std::string(trim(text.substr(0, nameEnd))), percentFrom(text, valueFrom)};
}

std::optional<int32_t> intrinsicMaximum(std::string_view text) {
  const size_t at = text.find(UP_TO);
  if (at == std::string_view::npos) return std::nullopt;
  return percentFrom(text, at + UP_TO.size());
}

}  // namespace kvo

#pragma once
// The texts of intrinsics as the server writes them: "Tăng sức đánh +5 đến 15%" (the name,
// then the value; the choice's own text ends with its maximum after "đến ") or "Giảm sát
// thương dưới 10%".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvo {

struct IntrinsicText {
  std::string name;                // before "+" or "dưới ", trimmed; empty when neither
  std::optional<int32_t> value;    // the whole number after it, up to "%"
};
IntrinsicText parseIntrinsic(std::string_view text);
// The whole number after "đến ", up to "%": the most a choice can reach.
std::optional<int32_t> intrinsicMaximum(std::string_view text);

}  // namespace kvo

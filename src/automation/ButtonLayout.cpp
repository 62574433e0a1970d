/*
 * Keeps the shortcut buttons' offsets and turns them into text and back. parse() starts from
 * defaults() and moves the buttons the text names, so the set of buttons and their order never
 * come from the stored text. It works on a local layout, so a damaged text yields nothing rather
 * than a half-applied layout.
 */
#include "automation/ButtonLayout.h"

#include "platform/base/Text.h"

namespace kvo {
namespace {

std::optional<int32_t> offsetOf(std::string_view text) {
  int64_t value = 0;
  if (!wholeNumber(text, -ButtonLayout::MAX_OFFSET, ButtonLayout::MAX_OFFSET, value)) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

ButtonLayout ButtonLayout::defaults() {
  ButtonLayout layout;
  layout.buttons_ = {{"Capsule", {20, -26}},   {"Fusion", {-21, 21}},    {"Zone", {-66, 62}},
                     {"MapLeft", {-106, 62}},  {"MapCenter", {-66, 21}}, {"MapRight", {-21, -26}},
                     {"tanSatquai", {-110, 21}}};
  return layout;
}

std::optional<ButtonLayout> ButtonLayout::parse(std::string_view stored) {
  if (stored.size() > MAX_STORED_BYTES) return std::nullopt;
  ButtonLayout layout = defaults();
  std::vector<std::string_view> seen;
  for (std::string_view entry : split(stored, ";")) {
    // format() ends every button with ";", so what follows the last one is blank and must not
    // count as damage. An empty text therefore gives the defaults.
    if (trim(entry).empty()) continue;
    const auto fields = split(entry, ",");
    if (fields.size() != 3) return std::nullopt;
    const std::string_view name = trim(fields[0]);
    const auto x = offsetOf(fields[1]), y = offsetOf(fields[2]);
    if (!x || !y || !layout.find(name)) return std::nullopt;
    // "Zone,1,1;Zone,2,2;" is refused here; otherwise the later entry would silently win.
    for (std::string_view s : seen)
      if (s == name) return std::nullopt;
    seen.push_back(name);
    layout.move(name, {*x, *y});
  }
  return layout;
}

std::string ButtonLayout::format() const {
  std::string out;
  for (const Button& b : buttons_) out += b.name + "," + std::to_string(b.at.x) + "," + std::to_string(b.at.y) + ";";
  return out;
}

const Point* ButtonLayout::find(std::string_view name) const {
  for (const Button& b : buttons_)
    if (b.name == name) return &b.at;
  return nullptr;
}

// A name that is not in the layout changes nothing; no button is added.
void ButtonLayout::move(std::string_view name, Point to) {
  for (Button& b : buttons_)
    if (b.name == name) b.at = to;
}

}  // namespace kvo

#pragma once
// Where the hub's seven shortcut buttons sit, as offsets from the anchor the game screen
// passes, and their stored form: name + "," + x + "," + y + ";" per button.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

class ButtonLayout {
 public:
  struct Button {
    std::string name;
    Point at;
    bool operator==(const Button&) const = default;
  };
  // The stored form is refused beyond this size, and offsets beyond this distance.
  static constexpr size_t MAX_STORED_BYTES = 1024;
  static constexpr int32_t MAX_OFFSET = 2000;

  // The seven buttons at their default places, in drawing order.
  static ButtonLayout defaults();
  // The stored form read back; absent when it is damaged (an entry that is not "name,x,y",
  // an unknown or repeated name, an offset out of range, an overlong text). Buttons the text
  // does not name keep their default place.
  static std::optional<ButtonLayout> parse(std::string_view stored);
  std::string format() const;

  const std::vector<Button>& buttons() const { return buttons_; }
  // The button of that name, or null.
  const Point* find(std::string_view name) const;
  void move(std::string_view name, Point to);
  bool operator==(const ButtonLayout&) const = default;

 private:
  std::vector<Button> buttons_;
};

}  // namespace kvo

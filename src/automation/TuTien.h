#pragma once
// The second companion's power shown as a cultivation realm: one of 82 named realms of a
// fixed ladder, the progress through it as a percentage and a bar, and a mark while the
// server reports the companion in closed-door training. The companion panel draws it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Image.h"

namespace kvo {

class FontLibrary;
class mGraphics;

class TuTien {
 public:
  struct Realm {
    std::string name;
    int64_t minPower = 0, maxPower = 0;  // powers minPower up to, not including, maxPower
    int32_t step = 1;                    // 1 to 4
    std::string stepName;                // "Bước " + step
  };
  struct TuTienInfo {
    const Realm* realm = nullptr;
    int32_t index = 0;  // of the realm in the ladder
    int32_t percent = 0;
    std::string progressBarText;  // "[" + eight dashes or spaces + "]"
    int64_t curExp = 0, maxExp = 0;
  };
  static constexpr size_t REALM_COUNT = 82;
  static constexpr int32_t BAR_CELLS = 8;
  static constexpr int32_t FRAME_W = 59, FRAME_H = 6;  // when the frame picture says nothing
  static constexpr const char* CLOSED_DOOR = "Bế quan";
  static constexpr const char* IMG_FRAME = "/mainImage/tutien_frame.png";
  static constexpr const char* IMG_FILL = "/mainImage/tutien_fill.png";

  // Finds a packaged picture by its path (the canvas's loader); none when it cannot.
  using ImageLoader = std::function<std::optional<Image>(std::string_view path)>;
  // The game screen's own bar pictures, the second choice: frame and fill.
  struct Bar {
    const Image* frame = nullptr;
    const Image* fill = nullptr;
  };

  TuTien(FontLibrary& fonts, ImageLoader load) : fonts_(fonts), load_(std::move(load)) {}

  // The ladder, built once; the same for every variant.
  static const std::vector<Realm>& realms();
  static TuTienInfo GetInfo(int64_t power);
  // Loads the two realm pictures once; a failure leaves them absent.
  void LoadImages();
  // The block at x (the y argument is not used: the rows sit at fixed heights).
  void PaintPet2TuTien(mGraphics& g, int32_t x, int32_t y, int64_t power, const std::string& serverRealmStr,
                       const Bar* gameBar = nullptr);

 private:
  void paintBar(mGraphics& g, int32_t x, const Image& frame, const Image& fill, int32_t percent, int32_t textY);
  void outlined(mGraphics& g, uint32_t rgb, const std::string& text, int32_t x, int32_t y, int align);

  FontLibrary& fonts_;
  ImageLoader load_;
  std::optional<Image> imgTuTienFrame, imgTuTienFill;
  bool isLoadedImages = false;
};

}  // namespace kvo

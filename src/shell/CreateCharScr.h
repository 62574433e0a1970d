#pragma once
// Character creation: the name, the race (0 to 2) and the hair, with the chosen race marked
// and a preview of the figure; the name rules are checked here before anything is sent.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shell/TField.h"
#include "shell/mScreen.h"

namespace kvo {

class CreateCharScr : public mScreen {
 public:
  explicit CreateCharScr(Main& main);

  static constexpr int32_t CREATE = 8000, BACK = 8001, LEAVE_GUEST = 10019, STAY = 10020;
  static constexpr int32_t PICK_RACE = 8002, PICK_HAIR = 8003;
  static constexpr size_t MAX_NAME_BYTES = 64;

  // The refusal text for a name, or nothing when it may be sent.
  static std::optional<std::string> nameRefusal(const std::string& name);

  void switchToMe() override;
  void update() override;
  void updateKey() override;
  void keyPress(int keyCode) override;
  void onTextInput(std::string_view text) override;
  void paint(mGraphics& g) override;
  void canvasResized() override { layout(); }
  void perform(int32_t idAction, const std::any& p) override;

  TField tAddName;
  int32_t indexGender = 0;
  int32_t indexHair = 0;
  // The hairs (head parts) of each race and its body and legs, as the game data has them.
  static constexpr std::array<std::array<int32_t, 2>, 3> hairID{{{0, 1}, {2, 3}, {4, 5}}};
  static constexpr std::array<int32_t, 3> defaultBody{10, 11, 12}, defaultLeg{20, 21, 22};
  static constexpr int32_t PREVIEW_SCALE = 2;
  bool isCreateChar = false;

 private:
  void layout();
  void paintPreview(mGraphics& g);
  std::array<std::shared_ptr<Command>, 3> raceButtons_;
  std::shared_ptr<Command> hairButton_;
};

}  // namespace kvo

// The sound option and the volume of the effects, as the player sets them.
#include <algorithm>

#include "shell/Main.h"
#include "shell/SoundMn.h"
#include "shell/panel/Tabs.h"

namespace kvo {

namespace {

constexpr int VOLUME_STEP = 10;

class SoundTab final : public PanelTab {
 public:
  explicit SoundTab(Main& main) : main_(main) {}

  std::string_view id() const override { return "sound"; }
  std::string title() const override { return "Âm thanh"; }

  std::vector<PanelRow> rows() const override {
    const SoundMn& s = main_.sound();
    return {{"Âm thanh", s.isOn() ? "Bật" : "Tắt", -1, false},
            {"Âm lượng", std::to_string(s.effectVolume()) + "%", -1, !s.isOn()}};
  }

  std::vector<std::string> details(int row) const override {
    if (row == ROW_SWITCH) return {"Bật hoặc tắt mọi âm thanh của trò chơi.", "Phím tắt: o"};
    return {"Âm lượng của tiếng động trong trò chơi: " + std::to_string(main_.sound().effectVolume()) + "%"};
  }

  std::vector<PanelCommand> commands(int row) override {
    SoundMn& s = main_.sound();
    if (row == ROW_SWITCH) return {{s.isOn() ? "Tắt" : "Bật", [&s] { s.setOn(!s.isOn()); }}};
    if (row != ROW_VOLUME) return {};
    return {{"Nhỏ hơn", [&s] { s.setEffectVolume(s.effectVolume() - VOLUME_STEP); }},
            {"To hơn", [&s] { s.setEffectVolume(s.effectVolume() + VOLUME_STEP); }}};
  }

 private:
  static constexpr int ROW_SWITCH = 0, ROW_VOLUME = 1;
  Main& main_;
};

}  // namespace

std::unique_ptr<PanelTab> makeSoundTab(Main& main) { return std::make_unique<SoundTab>(main); }

}  // namespace kvo

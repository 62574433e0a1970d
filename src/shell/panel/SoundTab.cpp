// The game's options: the sound and the volumes of the effects and the map music, as the
// player sets them, then the rows the features add to the game's menu (voice chat's "Talk -
// Cấu hình mic"), each opening what it names with the panel out of its way.
#include <algorithm>

#include "game/FeatureRegistry.h"
#include "shell/Main.h"
#include "shell/SoundMn.h"
#include "shell/panel/Panel.h"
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
    std::vector<PanelRow> out{{"Âm thanh", s.isOn() ? "Bật" : "Tắt", -1, false},
                              {"Tiếng động", std::to_string(s.effectVolume()) + "%", -1, !s.isOn()},
                              {"Nhạc nền", std::to_string(s.musicVolume()) + "%", -1, !s.isOn()}};
    for (const MenuRow& row : main_.features().menuRows()) out.push_back({row.caption, {}, -1, false});
    return out;
  }

  std::vector<std::string> details(int row) const override {
    const SoundMn& s = main_.sound();
    if (row == ROW_SWITCH) return {"Bật hoặc tắt mọi âm thanh của trò chơi, cả nhạc nền.", "Phím tắt: o"};
    if (row == ROW_VOLUME) return {"Âm lượng của tiếng động trong trò chơi: " + std::to_string(s.effectVolume()) + "%"};
    if (row == ROW_MUSIC) {
      const std::string track = s.musicTrack().empty() ? "không có" : s.musicTrack();
      return {"Âm lượng của nhạc nền: " + std::to_string(s.musicVolume()) + "%", "Bản nhạc của bản đồ: " + track};
    }
    return {rows()[static_cast<size_t>(row)].text};
  }

  std::vector<PanelCommand> commands(int row) override {
    SoundMn& s = main_.sound();
    if (row == ROW_SWITCH) return {{s.isOn() ? "Tắt" : "Bật", [&s] { s.setOn(!s.isOn()); }}};
    if (row == ROW_VOLUME)
      return {{"Nhỏ hơn", [&s] { s.setEffectVolume(s.effectVolume() - VOLUME_STEP); }},
              {"To hơn", [&s] { s.setEffectVolume(s.effectVolume() + VOLUME_STEP); }}};
    if (row == ROW_MUSIC)
      return {{"Nhỏ hơn", [&s] { s.setMusicVolume(s.musicVolume() - VOLUME_STEP); }},
              {"To hơn", [&s] { s.setMusicVolume(s.musicVolume() + VOLUME_STEP); }}};
    auto featureRows = main_.features().menuRows();
    const auto index = static_cast<size_t>(row - FEATURE_ROWS_FROM);
    if (row < FEATURE_ROWS_FROM || index >= featureRows.size()) return {};
    // What the row opens takes the taps and keys the panel would keep.
    return {{"Mở", [this, choose = std::move(featureRows[index].choose)] {
               main_.panel().hide();
               choose();
             }}};
  }

 private:
  static constexpr int ROW_SWITCH = 0, ROW_VOLUME = 1, ROW_MUSIC = 2, FEATURE_ROWS_FROM = 3;
  Main& main_;
};

}  // namespace

std::unique_ptr<PanelTab> makeSoundTab(Main& main) { return std::make_unique<SoundTab>(main); }

}  // namespace kvo

#pragma once
// The sounds of one variant: the effects the world and the screens ask for, the volume (a
// preference of the engine) and the sound option (the record "isPlaySound", switched by the
// mute key). Only the variant in front is heard; what each asked for is kept for the state
// dump, heard or not.
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "game/Feature.h"

namespace kvo {

class Main;

class SoundMn final : public Feature {
 public:
  // The game's effects; each plays the packaged "sound/<name>.wav".
  enum class Effect { PickItem, Run, Jump, Fall, Hit, LevelUp, Click };
  // The desktop key that turns sound off and on again (game screen).
  static constexpr int32_t MUTE_KEY = 'o';
  static constexpr int DEFAULT_EFFECT_VOLUME = 80;
  static constexpr size_t RECENT = 8;
  // An effect asked for again sooner than this after it started is left out (the run sound
  // is asked for at every step of a run).
  static constexpr int64_t REPEAT_GAP_MS = 150;

  explicit SoundMn(Main& main);

  static std::string_view nameOf(Effect e);
  // The effect a world event's sound number stands for (WorldEvent::SOUND_*), if any.
  static std::optional<Effect> effectOf(int32_t worldSound);

  void play(Effect e);
  void stopAll();

  bool isOn() const;
  // The sound option: off stops every sound; stored as "isPlaySound".
  void setOn(bool on);
  int effectVolume() const;
  // 0..100, stored as the preference "soundVolume".
  void setEffectVolume(int volume);

  // Feature: the mute key, the reset to the login screen, the state dump.
  std::string_view name() const override { return "sound"; }
  bool onEvent(const GameEvent& event) override;
  void onResetToLogin() override { stopAll(); }
  void dumpState(nlohmann::json& out) const override;

 private:
  bool heard() const;
  void remember(std::string name);

  Main& main_;
  std::deque<std::string> recent_;  // the last effects asked for, oldest first
  std::map<Effect, int64_t> lastStart_;
  mutable std::optional<bool> on_;  // the stored option, read once
};

}  // namespace kvo

#pragma once
// The sounds of one variant: the effects the world and the screens ask for, the map's music
// (the track formats::musicTrackOf names, from the record the resource download stored), the
// two volumes (preferences of the engine) and the sound option (the record "isPlaySound",
// switched by the mute key; off silences the music too). Only the variant in front is heard;
// what each asked for is kept for the state dump, heard or not.
#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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
  static constexpr int DEFAULT_MUSIC_VOLUME = 60;
  static constexpr size_t RECENT = 8;
  // An effect asked for again sooner than this after it started is left out (the run sound
  // is asked for at every step of a run).
  static constexpr int64_t REPEAT_GAP_MS = 150;

  explicit SoundMn(Main& main);

  static std::string_view nameOf(Effect e);
  // The effect a world event's sound number stands for (WorldEvent::SOUND_*), if any.
  static std::optional<Effect> effectOf(int32_t worldSound);

  void play(Effect e);
  // The music of the map just entered (the tile map's id and planet).
  void playMapMusic();
  // Every effect and the music stop; no track is asked for until the next map.
  void stopAll();

  bool isOn() const;
  // The sound option: off stops every sound; stored as "isPlaySound".
  void setOn(bool on);
  int effectVolume() const;
  // 0..100, stored as the preference "soundVolume".
  void setEffectVolume(int volume);
  int musicVolume() const;
  // 0..100, stored as the preference "musicVolume".
  void setMusicVolume(int volume);
  // The track the map asked for (empty: none), and whether it is heard now.
  const std::string& musicTrack() const { return track_; }
  bool musicPlaying() const { return musicPlaying_; }

  // Feature: the mute key, the reset to the login screen, the state dump.
  std::string_view name() const override { return "sound"; }
  bool onEvent(const GameEvent& event) override;
  void onResetToLogin() override { stopAll(); }
  void dumpState(nlohmann::json& out) const override;

 private:
  bool heard() const;
  void remember(std::string name);
  void startMusic();

  Main& main_;
  std::deque<std::string> recent_;  // the last effects asked for, oldest first
  std::map<Effect, int64_t> lastStart_;
  std::string track_;
  bool musicPlaying_ = false;
  // Tracks that did not decode, by name and size: logged once, then left alone (a new
  // download of another size is tried again).
  std::set<std::pair<std::string, size_t>> badTracks_;
  mutable std::optional<bool> on_;  // the stored option, read once
};

}  // namespace kvo

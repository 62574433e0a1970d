/*
 * Turns requests for effects and map music into calls on the engine's sound output, made only
 * while the sound option is on and the variant is in front. An effect becomes the name of a wav
 * file; a map becomes a track name, whose bytes come from a stored record. The track asked for is
 * kept apart from whether it plays, so that switching sound on again can start it.
 */
#include "shell/SoundMn.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/SoundOutput.h"
#include "platform/base/mSystem.h"
#include "protocol/GameData.h"
#include "shell/Main.h"
#include "storage/RecordNames.h"
#include "storage/Rms.h"
#include "world/TileMap.h"
#include "world/WorldEvent.h"
#include "world/formats/MapMusic.h"

namespace kvo {

namespace {

constexpr std::string_view EFFECT_VOLUME_KEY = "soundVolume";
constexpr std::string_view MUSIC_VOLUME_KEY = "musicVolume";
// Indexed by the value of Effect, so the order must match the enum: PickItem is 0 and gives
// "pick", Click is 6 and gives "click". A new effect needs its name at the same position.
constexpr std::array<std::string_view, 7> EFFECT_NAMES = {"pick", "run", "jump", "fall", "hit", "levelup", "click"};

}  // namespace

SoundMn::SoundMn(Main& main) : main_(main) {}

std::string_view SoundMn::nameOf(Effect e) { return EFFECT_NAMES[static_cast<size_t>(e)]; }

std::optional<SoundMn::Effect> SoundMn::effectOf(int32_t worldSound) {
  switch (worldSound) {
    case WorldEvent::SOUND_PICK_ITEM: return Effect::PickItem;
    case WorldEvent::SOUND_RUN: return Effect::Run;
    case WorldEvent::SOUND_JUMP: return Effect::Jump;
    case WorldEvent::SOUND_FALL: return Effect::Fall;
    case WorldEvent::SOUND_CLICK: return Effect::Click;
    case WorldEvent::SOUND_HIT: return Effect::Hit;
    case WorldEvent::SOUND_LEVEL_UP: return Effect::LevelUp;
    default: return std::nullopt;
  }
}

bool SoundMn::heard() const { return isOn() && main_.isFront(); }

void SoundMn::remember(std::string name) {
  // Dropping the oldest before adding keeps the list at RECENT entries or fewer.
  if (recent_.size() >= RECENT) recent_.pop_front();
  recent_.push_back(std::move(name));
}

void SoundMn::play(Effect e) {
  const int64_t now = mSystem::currentTimeMillis();
  // After a start at 1000 ms, a request at 1100 is dropped and one at 1150 plays. A dropped
  // request leaves the start time alone, so steady requests still sound again once the gap has
  // passed. The test on now >= last->second keeps a clock set back from muting the effect.
  if (auto last = lastStart_.find(e); last != lastStart_.end() && now - last->second < REPEAT_GAP_MS && now >= last->second)
    return;
  lastStart_[e] = now;
  const std::string name(nameOf(e));
  remember(name);
  // Checked only after the start time and the name are kept, so an unheard request also counts for
  // the gap and shows in the dump.
  if (!heard()) return;
  main_.engine().sound().playEffect(main_.engine().resourcesDir() / "sound" / (name + ".wav"), effectVolume());
}

void SoundMn::playMapMusic() {
  const TileMap& tm = main_.tileMap();
  track_ = std::string(formats::musicTrackOf(formats::WorldData::builtin().mapKind(tm.mapID), tm.planetID));
  startMusic();
}

void SoundMn::startMusic() {
  // Cleared first, so that each early return below leaves the state as not playing.
  musicPlaying_ = false;
  if (track_.empty() || !heard()) return;
  const auto stored = main_.rms().loadRMS(std::string(GameData::MUSIC_RECORD_PREFIX) + track_);
  if (!stored || stored->empty()) return;  // not downloaded from this server
  const std::pair<std::string, size_t> key{track_, stored->size()};
  if (badTracks_.count(key)) return;
  std::string error;
  const auto result = main_.engine().sound().playMusic(std::vector<uint8_t>(stored->begin(), stored->end()),
                                                       musicVolume(), &error);
  // Only an undecodable track is put on the list of bad ones; after another failure the next
  // request tries it again.
  if (result == SoundOutput::MusicResult::Undecodable) {
    badTracks_.insert(key);
    mSystem::warn("[SOUND] music " + track_ + " (" + std::to_string(key.second) + " bytes) does not decode: " + error);
  }
  musicPlaying_ = result == SoundOutput::MusicResult::Playing;
}

void SoundMn::stopAll() {
  track_.clear();
  musicPlaying_ = false;
  // A variant that is not in front only forgets its track and leaves the engine's output alone.
  if (main_.isFront()) main_.engine().sound().stopAll();
}

// The record is read on the first call and cached, so a later change to it from outside setOn goes
// unnoticed.
bool SoundMn::isOn() const {
  // Absent (-1) is on, as a new player hears the game.
  if (!on_) on_ = main_.rms().loadRMSInt(RecordNames::isPlaySound) != 0;
  return *on_;
}

void SoundMn::setOn(bool on) {
  // Must be set before startMusic, which asks isOn through heard.
  on_ = on;
  main_.rms().saveRMSInt(RecordNames::isPlaySound, on ? 1 : 0);
  if (on) {
    startMusic();
  } else if (main_.isFront()) {
    main_.engine().sound().stopAll();  // the map's track stays asked for, to come back
    musicPlaying_ = false;
  }
}

int SoundMn::effectVolume() const {
  // Clamped on reading as well as on writing: a stored preference of 250 counts as 100.
  return std::clamp(main_.engine().preferences().getInt(EFFECT_VOLUME_KEY, DEFAULT_EFFECT_VOLUME), 0, 100);
}

void SoundMn::setEffectVolume(int volume) { main_.engine().preferences().setInt(EFFECT_VOLUME_KEY, std::clamp(volume, 0, 100)); }

int SoundMn::musicVolume() const {
  return std::clamp(main_.engine().preferences().getInt(MUSIC_VOLUME_KEY, DEFAULT_MUSIC_VOLUME), 0, 100);
}

void SoundMn::setMusicVolume(int volume) {
  main_.engine().preferences().setInt(MUSIC_VOLUME_KEY, std::clamp(volume, 0, 100));
  // Music already playing changes at once, whereas a new effect volume is picked up by the next
  // play.
  if (heard()) main_.engine().sound().setMusicVolume(musicVolume());
}

bool SoundMn::onEvent(const GameEvent& event) {
  const auto* key = std::get_if<event::KeyTyped>(&event);
  if (!key || key->code != MUTE_KEY) return false;
  setOn(!isOn());
  return true;
}

void SoundMn::dumpState(nlohmann::json& out) const {
  out["sound"] = {{"on", isOn()},
                  {"recent", recent_},
                  {"effectVolume", effectVolume()},
                  {"musicVolume", musicVolume()},
                  {"music", track_.empty() ? nlohmann::json() : nlohmann::json(track_)},
                  {"musicPlaying", musicPlaying_}};
}

}  // namespace kvo

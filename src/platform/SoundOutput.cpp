/*
 * Plays short effects and one looping music track through SDL_mixer. The audio device is opened by
 * the first request to play something, and the outcome of that single attempt is remembered.
 * Effects are decoded once and cached by path until destruction, while each new track replaces the
 * previous one and keeps its encoded bytes alive as long as it plays. Calls that stop or adjust
 * sound do not open the device.
 */
#include "platform/SoundOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "platform/base/mSystem.h"

namespace kvo {

namespace {

constexpr int RATE = 22050, CHANNELS = 2, CHUNK_BYTES = 1024, EFFECT_CHANNELS = 16;

// Maps 0 to 100 onto the mixer's scale, clamping first: 50 gives 50 * 128 / 100 = 64, and 150
// counts as 100.
int mixerVolume(int volume) { return std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100; }

}  // namespace

struct SoundOutput::Impl {
  bool tried = false;
  bool open = false;
  std::map<std::filesystem::path, Mix_Chunk*> effects;
  std::set<std::filesystem::path> unreadable;
  // The track playing and the bytes it is decoded from, which the mixer reads as it plays.
  // The stream over them is ours to close (after the music that reads it).
  Mix_Music* music = nullptr;
  SDL_RWops* musicStream = nullptr;
  std::vector<uint8_t> musicBytes;

  // The order is fixed: the music reads the stream and the stream reads the bytes, so each goes
  // before what it depends on. With nothing loaded it does nothing, so it also serves to clean up
  // a half-finished load.
  void freeMusic() {
    if (music) {
      Mix_HaltMusic();
      Mix_FreeMusic(music);
      music = nullptr;
    }
    if (musicStream) SDL_RWclose(musicStream);
    musicStream = nullptr;
    musicBytes.clear();
    musicBytes.shrink_to_fit();
  }

  bool ensureOpen() {
    if (tried) return open;
    // Set before the attempt, so a missing device is logged once and later calls return false
    // straight away.
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      mSystem::warn(std::string("[SOUND] no sound device: ") + SDL_GetError());
      return false;
    }
    if (Mix_OpenAudio(RATE, MIX_DEFAULT_FORMAT, CHANNELS, CHUNK_BYTES) != 0) {
      mSystem::warn(std::string("[SOUND] no sound device: ") + Mix_GetError());
      // Undoes the audio init above, because the destructor skips its cleanup when open is false.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_AllocateChannels(EFFECT_CHANNELS);
    open = true;
    return true;
  }

  Mix_Chunk* effect(const std::filesystem::path& wav) {
    if (auto it = effects.find(wav); it != effects.end()) return it->second;
    // A file that failed before is not read or logged again.
    if (unreadable.count(wav)) return nullptr;
    // The stream is closed here, whatever the mixer does with one it cannot read.
    SDL_RWops* rw = SDL_RWFromFile(wav.string().c_str(), "rb");
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    // Copied before the stream is closed, since closing could change SDL's error text.
    const std::string error = Mix_GetError();
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
      unreadable.insert(wav);
      mSystem::warn("[SOUND] " + wav.string() + " does not load: " + error);
      return nullptr;
    }
    effects.emplace(wav, chunk);
    return chunk;
  }

  ~Impl() {
    // Chunks and music are loaded only after a successful open, so there is nothing to release
    // otherwise.
    if (!open) return;
    // Channels stop before their chunks are freed, and the chunks are freed while the mixer is
    // still open.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [path, chunk] : effects) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

SoundOutput::SoundOutput() : impl_(std::make_unique<Impl>()) {}

SoundOutput::~SoundOutput() = default;

bool SoundOutput::playEffect(const std::filesystem::path& wav, int volume) {
  if (!impl_->ensureOpen()) return false;
  Mix_Chunk* chunk = impl_->effect(wav);
  if (!chunk) return false;
  // The volume belongs to the cached chunk, so it also affects a copy of the same effect that is
  // still playing.
  Mix_VolumeChunk(chunk, mixerVolume(volume));
  // With every channel busy the effect is left out: a burst of the same sound loses nothing.
  return Mix_PlayChannel(-1, chunk, 0) >= 0;
}

SoundOutput::MusicResult SoundOutput::playMusic(std::vector<uint8_t> bytes, int volume, std::string* error) {
  if (!impl_->ensureOpen()) return MusicResult::NoDevice;
  // The old track goes before the new data is checked, so a call that ends in Undecodable leaves
  // silence. With NoDevice, *error is not written.
  impl_->freeMusic();
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = bytes.empty() ? "no data" : "too large";
    return MusicResult::Undecodable;
  }
  impl_->musicBytes = std::move(bytes);  // the buffer moves, its address stays
  // The stream reads musicBytes in place without copying, so the vector must stay unchanged until
  // freeMusic(). The size is passed as an int, hence the limit above.
  impl_->musicStream = SDL_RWFromConstMem(impl_->musicBytes.data(), static_cast<int>(impl_->musicBytes.size()));
  impl_->music = impl_->musicStream ? Mix_LoadMUS_RW(impl_->musicStream, 0) : nullptr;
  if (!impl_->music) {
    if (error) *error = Mix_GetError();
    impl_->freeMusic();
    return MusicResult::Undecodable;
  }
  Mix_VolumeMusic(mixerVolume(volume));
  // The -1 repeats the track until it is stopped or replaced.
  if (Mix_PlayMusic(impl_->music, -1) != 0) {
    if (error) *error = Mix_GetError();
    impl_->freeMusic();
    return MusicResult::Undecodable;
  }
  return MusicResult::Playing;
}

void SoundOutput::setMusicVolume(int volume) {
  if (impl_->open) Mix_VolumeMusic(mixerVolume(volume));
}

void SoundOutput::stopMusic() { impl_->freeMusic(); }

void SoundOutput::stopAll() {
  if (!impl_->open) return;
  Mix_HaltChannel(-1);
  impl_->freeMusic();
}

// False until the first playEffect() or playMusic(), even on a machine with a working device.
bool SoundOutput::deviceOpen() const { return impl_->open; }

}  // namespace kvo

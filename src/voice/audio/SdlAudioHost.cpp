/*
 * Connects SDL2's audio devices to stream callbacks. The constructor brings up SDL's audio
 * subsystem, and its result decides whether listing and opening do anything. Each opened device
 * runs in the project's own sample format and calls its callback from SDL's audio thread until the
 * handle is closed.
 */
#include "voice/audio/SdlAudioHost.h"

#include <SDL.h>

#include "voice/audio/AudioFormat.h"

namespace kvo::audio {

namespace {

// SDL counts the buffer in bytes while the callback wants samples: 3840 bytes are 960 mono floats.
void forwardAudio(void* userdata, Uint8* stream, int length) {
  static_cast<AudioStreamCallback*>(userdata)->onAudio(reinterpret_cast<float*>(stream),
                                                       static_cast<size_t>(length) / sizeof(float));
}

std::string defaultDeviceName(bool capture) {
  char* name = nullptr;
  SDL_AudioSpec spec;
  if (SDL_GetDefaultAudioInfo(&name, &spec, capture ? 1 : 0) != 0 || !name) return {};
  std::string result = name;
  // SDL allocates this name for the caller, so it is freed once copied.
  SDL_free(name);
  return result;
}

}  // namespace

SdlAudioHost::SdlAudioHost() {
  available_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // Kept now because later SDL calls may overwrite the message before an open reports it.
  if (!available_) initError_ = SDL_GetError();
}

SdlAudioHost::~SdlAudioHost() {
  // SDL counts subsystem initialisations, so only a successful one is given back.
  if (available_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioHost::driverName() const {
  const char* name = available_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

std::vector<AudioDeviceInfo> SdlAudioHost::devices(bool capture) {
  std::vector<AudioDeviceInfo> list;
  if (!available_) return list;
  const std::string fallback = defaultDeviceName(capture);
  const int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
    if (!name || !*name) continue;
    // The name doubles as the id because SDL opens devices by name.
    list.push_back({name, name, !fallback.empty() && fallback == name});
  }
  return list;
}

AudioHost::Handle SdlAudioHost::open(bool capture, const std::string& id,
                                     AudioStreamCallback& callback, std::string& error) {
  if (!available_) {
    error = initError_;
    return 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kFrameSamples;
  wanted.callback = forwardAudio;
  // SDL keeps this bare pointer, so the callback object must outlive the open device.
  wanted.userdata = &callback;
  SDL_AudioSpec obtained{};
  // No format changes allowed: SDL converts, so the callback always sees our format.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(id.empty() ? nullptr : id.c_str(), capture ? 1 : 0, &wanted, &obtained, 0);
  if (device == 0) {
    error = SDL_GetError();
    return 0;
  }
  // SDL opens devices paused; without this the callback would not run.
  SDL_PauseAudioDevice(device, 0);
  return device;
}

void SdlAudioHost::close(Handle handle) {
  if (handle != 0) SDL_CloseAudioDevice(handle);
}

bool SdlAudioHost::lost(Handle handle) {
  // Devices are never paused here, so a stopped one is one that went away.
  return handle != 0 && SDL_GetAudioDeviceStatus(handle) == SDL_AUDIO_STOPPED;
}

}  // namespace kvo::audio

#pragma once
// The sound hardware as voice needs it: device lists with the system default, and devices
// opened for 48 kHz mono float in 20 ms blocks. SdlAudioHost is the real one; the interface
// lets a test pull a device away, which no machine here can do by hand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvo::audio {

struct AudioDeviceInfo {
  std::string id;    // what open() takes
  std::string name;  // what the player sees
  bool isDefault = false;
};

class AudioStreamCallback {
 public:
  virtual ~AudioStreamCallback() = default;
  // On the device's own thread. Capture: `samples` holds what was recorded. Output: fill it.
  // Must never wait for anything.
  virtual void onAudio(float* samples, size_t count) = 0;
};

class AudioHost {
 public:
  using Handle = uint32_t;  // 0 is no device

  virtual ~AudioHost() = default;
  virtual std::vector<AudioDeviceInfo> devices(bool capture) = 0;
  // Opens and starts a device; an empty id is the system default. 0 with `error` on failure.
  virtual Handle open(bool capture, const std::string& id, AudioStreamCallback& callback,
                      std::string& error) = 0;
  // Stops the device; when it returns, its callback is not running and never runs again.
  virtual void close(Handle handle) = 0;
  // True once an open device has gone away (unplugged, sound server gone).
  virtual bool lost(Handle handle) = 0;
};

}  // namespace kvo::audio

#pragma once
// Sound hardware for tests: two microphones and two outputs, devices that can be refused or
// pulled out (which real hardware here cannot), and the callbacks of open devices at hand, so
// a test plays and records audio frame by frame without real time passing.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "voice/audio/AudioHost.h"

namespace kvo::test {

class UnpluggableAudioHost : public audio::AudioHost {
 public:
  struct Device {
    bool capture;
    std::string id;
    audio::AudioStreamCallback* callback;
    bool lost = false;
  };

  std::vector<audio::AudioDeviceInfo> devices(bool capture) override {
    if (capture) return {{"usb-mic", "USB mic", false}, {"built-in", "Built-in", true}};
    return {{"headset", "Headset", false}, {"speakers", "Speakers", true}};
  }
  Handle open(bool capture, const std::string& id, audio::AudioStreamCallback& callback,
              std::string& error) override {
    if (refused.count(id)) {
      error = "no such device";
      return 0;
    }
    const Handle h = next++;
    devicesOpen[h] = {capture, id, &callback};
    return h;
  }
  void close(Handle h) override { devicesOpen.erase(h); }
  bool lost(Handle h) override { return devicesOpen.count(h) && devicesOpen[h].lost; }

  const Device* openDevice(bool capture) const {
    for (const auto& [h, d] : devicesOpen) {
      if (d.capture == capture) return &d;
    }
    return nullptr;
  }
  void unplug(bool capture) {
    for (auto& [h, d] : devicesOpen) {
      if (d.capture == capture) d.lost = true;
    }
  }

  std::set<std::string> refused;
  std::map<Handle, Device> devicesOpen;
  Handle next = 1;
};

}  // namespace kvo::test

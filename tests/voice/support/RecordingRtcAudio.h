/*
 * Stands in for the platform's audio interface by splitting each request in two. The request is
 * written to calls at once as a short text, while its completion waits in pending_ until tick()
 * runs it, so a test can look at the state between request and answer. Device queries follow the
 * same path but leave no text, and the counts and copies read the lists the test filled. The
 * participant handler is kept in speaking, for the test to call itself.
 */
#pragma once
// A voice platform audio interface that writes down every call ("volume b 50"), holds the
// device lists a test gives it, and runs completions only when the test ticks it, as the
// platform would.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "voice/platform/IVoicePlatform.h"

namespace kvo::test {

class RecordingRtcAudio : public voice::IRtcAudioInterface {
 public:
  std::vector<std::string> calls;
  std::vector<std::optional<voice::AudioDeviceInfo>> inputs, outputs;  // none: its copy fails
  // Read when the request is made, not when it completes: a change made between a query and tick()
  // affects the next query only. The same holds for deviceResult.
  voice::VoiceResult queryResult = voice::VoiceResult::Success;
  voice::VoiceResult deviceResult = voice::VoiceResult::Success;
  std::function<void(const voice::ParticipantUpdatedInfo&)> speaking;

  // Empties the list too, so each take() shows just the calls made since the one before.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  void tick() {
    // Moved out before running, since a completion may make a new request. That one lands in the
    // fresh pending_ and waits for the next tick, and the loop never walks a vector that is
    // growing.
    auto ready = std::exchange(pending_, {});
    for (auto& f : ready) f();
  }

  void UpdateSending(const std::string&, const std::string& room, voice::AudioStatus status,
                     voice::ResultCallback done) override {
    note("sending " + room + (status == voice::AudioStatus::Enabled ? " on" : " off"));
    finish(std::move(done), voice::VoiceResult::Success);
  }
  void UpdateReceiving(const std::string&, const std::string&, const std::string& who, bool on,
                       voice::ResultCallback done) override {
    note("receive " + who + (on ? " on" : " off"));
    finish(std::move(done), voice::VoiceResult::Success);
  }
  void UpdateParticipantVolume(const std::string&, const std::string&, const std::string& who, float volume,
                               voice::ResultCallback done) override {
    note("volume " + who + " " + number(volume));
    finish(std::move(done), voice::VoiceResult::Success);
  }
  void SetAudioInputSettings(const std::string&, const std::optional<std::string>& device, float volume,
                             bool aec) override {
    // With volume 50, device "usb" and echo flag set this gives "input volume 50 usb aec"; without
    // a device the name is left out, whereas the device calls below write "default".
    note("input volume " + number(volume) + (device ? " " + *device : "") + (aec ? " aec" : ""));
  }
  void SetAudioOutputSettings(const std::string&, const std::optional<std::string>& device, float volume) override {
    note("output volume " + number(volume) + (device ? " " + *device : ""));
  }
  void SetInputDeviceSettings(const std::string&, const std::optional<std::string>& device, bool aec,
                              voice::ResultCallback done) override {
    note("input device " + device.value_or("default") + (aec ? " aec" : ""));
    finish(std::move(done), deviceResult);
  }
  void SetOutputDeviceSettings(const std::string&, const std::optional<std::string>& device,
                               voice::ResultCallback done) override {
    note("output device " + device.value_or("default"));
    finish(std::move(done), deviceResult);
  }
  void QueryInputDevicesInformation(voice::ResultCallback done) override { finish(std::move(done), queryResult); }
  void QueryOutputDevicesInformation(voice::ResultCallback done) override { finish(std::move(done), queryResult); }
  uint32_t GetInputDevicesCount() const override { return static_cast<uint32_t>(inputs.size()); }
  uint32_t GetOutputDevicesCount() const override { return static_cast<uint32_t>(outputs.size()); }
  std::optional<voice::AudioDeviceInfo> CopyInputDeviceInformationByIndex(uint32_t i) const override {
    // An index past the end and an entry set to none look the same to the caller: both give no
    // device.
    return i < inputs.size() ? inputs[i] : std::nullopt;
  }
  std::optional<voice::AudioDeviceInfo> CopyOutputDeviceInformationByIndex(uint32_t i) const override {
    return i < outputs.size() ? outputs[i] : std::nullopt;
  }
  voice::NotificationId AddNotifyParticipantUpdated(const std::string&, const std::string&,
                                                    std::function<void(const voice::ParticipantUpdatedInfo&)> h) override {
    speaking = std::move(h);
    // The id is the same for each registration, and a second handler replaces the first, so this
    // holds one handler at a time.
    return 7;
  }
  void RemoveNotifyParticipantUpdated(voice::NotificationId id) override {
    note("remove notify " + std::to_string(id));
    // Calling speaking after this throws std::bad_function_call, so a test should check it before
    // use.
    speaking = nullptr;
  }

 private:
  void note(std::string call) { calls.push_back(std::move(call)); }
  void finish(voice::ResultCallback done, voice::VoiceResult result) {
    // An empty callback is dropped here, as running it in tick() would throw. The result is copied
    // into the closure, and done is moved, since the caller's reference is gone by the time of the
    // tick.
    if (done) pending_.push_back([done = std::move(done), result] { done(result); });
  }
  // Default stream formatting keeps the texts short: 50.0f becomes "50" and 0.5f becomes "0.5",
  // where std::to_string would give "50.000000".
  static std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
  std::vector<std::function<void()>> pending_;
};

}  // namespace kvo::test

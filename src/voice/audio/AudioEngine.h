#pragma once
// Voice audio for the whole process: the microphone (open while sending), the one output
// device that plays every participant and the game's own sound, and their fall-back to the
// system default when a device goes away. Device changes run on the frame thread; the
// device threads only touch the lock-free pipeline and mixer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "voice/audio/AudioHost.h"
#include "voice/audio/CapturePipeline.h"
#include "voice/audio/PlaybackMixer.h"

namespace kvo::audio {

struct AudioEvent {
  enum class Kind { InputFellBack, OutputFellBack, DeviceFailed, ParticipantBlocked };
  Kind kind;
  std::string device;           // the device given up (empty: the system default)
  uint32_t participant = 0;
  StreamBlock reason = StreamBlock::None;
  bool capture = false;         // DeviceFailed: which side
};

// The player's notice for an event; empty for events the player need not see.
std::string audioEventNotice(const AudioEvent& event);

class AudioEngine {
 public:
  static constexpr int64_t kReopenIntervalMs = 1000;

  explicit AudioEngine(AudioHost& host);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  std::vector<AudioDeviceInfo> inputDevices() { return host_.devices(true); }
  std::vector<AudioDeviceInfo> outputDevices() { return host_.devices(false); }

  // The chosen device (empty: the system default), reopened at once when in use.
  void setInputDevice(const std::string& id);
  void setOutputDevice(const std::string& id);
  const std::string& inputDevice() const { return input_.chosenId; }
  const std::string& outputDevice() const { return output_.chosenId; }
  bool outputOpen() const { return output_.handle != 0; }
  bool inputOpen() const { return input_.handle != 0; }

  // The output device plays while voice or game sound may play.
  void startOutput();
  void stopOutput();
  // Sending opens the microphone; stopping closes it.
  void setSending(bool on);

  PlaybackMixer& mixer() { return mixer_; }
  CapturePipeline& capture() { return capture_; }

  // Frame thread, once per frame: replaces lost devices by the default (retrying every
  // second while none opens) and reports participants newly blocked. Logged as well.
  std::vector<AudioEvent> tick(int64_t nowMs);

 private:
  struct CaptureSink : AudioStreamCallback {
    explicit CaptureSink(CapturePipeline& p) : pipeline(p) {}
    void onAudio(float* samples, size_t count) override { pipeline.onCaptured(samples, count); }
    CapturePipeline& pipeline;
  };
  struct OutputSink : AudioStreamCallback {
    explicit OutputSink(PlaybackMixer& m) : mixer(m) {}
    void onAudio(float* samples, size_t count) override { mixer.render(samples, count); }
    PlaybackMixer& mixer;
  };
  struct Side {
    bool capture;
    AudioStreamCallback& sink;
    std::string chosenId;
    AudioHost::Handle handle = 0;
    bool wanted = false;
    int64_t retryAtMs = 0;
  };

  void open(Side& side, std::vector<AudioEvent>& events);
  void close(Side& side);
  void reopenIfChosen(Side& side);
  void checkSide(Side& side, std::vector<AudioEvent>& events);

  AudioHost& host_;
  EchoReference echoReference_;
  PlaybackMixer mixer_;
  CapturePipeline capture_;
  CaptureSink captureSink_{capture_};
  OutputSink outputSink_{mixer_};
  Side input_{true, captureSink_, {}};
  Side output_{false, outputSink_, {}};
  int64_t nowMs_ = 0;
  std::vector<AudioEvent> pending_;
};

}  // namespace kvo::audio

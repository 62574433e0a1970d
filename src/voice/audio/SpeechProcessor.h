#pragma once
// Cleans the microphone before encoding: echo cancellation against what the speaker
// played, noise suppression and automatic gain control.
#include "voice/audio/AudioFormat.h"

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace kvo::audio {

class SpeechProcessor {
 public:
  // The echo path the canceller models: loudspeaker to microphone plus the buffering delay
  // between the output and the capture device.
  static constexpr int kEchoTailSamples = kSampleRate / 5;  // 200 ms
  static constexpr float kAgcLevel = 16000.0f;

  SpeechProcessor();
  ~SpeechProcessor();
  SpeechProcessor(const SpeechProcessor&) = delete;
  SpeechProcessor& operator=(const SpeechProcessor&) = delete;

  // `played` is the frame the speaker sent out at about the time `mic` was recorded.
  void process(const Frame& mic, const Frame& played, Frame& out);
  void reset();

 private:
  SpeexEchoState_* echo_ = nullptr;
  SpeexPreprocessState_* preprocess_ = nullptr;
};

}  // namespace kvo::audio

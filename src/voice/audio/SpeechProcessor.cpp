/*
 * Passes a microphone frame through speexdsp: float to 16-bit, echo cancellation against the
 * played frame, then noise suppression and gain control, and back to float. Both speex states
 * adapt from frame to frame, so one instance should see one continuous stream in order.
 */
#include "voice/audio/SpeechProcessor.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kvo::audio {

namespace {

using Pcm16 = std::array<spx_int16_t, kFrameSamples>;

void toPcm16(const Frame& in, Pcm16& out) {
  for (int i = 0; i < kFrameSamples; ++i) {
    // Clamping comes first because a louder sample would not fit in 16 bits: 1.5 becomes 1.0 and
    // then 32767.
    out[i] = static_cast<spx_int16_t>(std::lrint(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
  }
}

void fromPcm16(const Pcm16& in, Frame& out) {
  for (int i = 0; i < kFrameSamples; ++i) out[i] = static_cast<float>(in[i]) / 32768.0f;
}

}  // namespace

SpeechProcessor::SpeechProcessor() {
  echo_ = speex_echo_state_init(kFrameSamples, kEchoTailSamples);
  preprocess_ = speex_preprocess_state_init(kFrameSamples, kSampleRate);
  if (!echo_ || !preprocess_) throw std::runtime_error("speech processing: out of memory");
  int rate = kSampleRate;
  // Speex assumes 8 kHz for the canceller unless told otherwise.
  speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
  int on = 1;
  speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_DENOISE, &on);
  speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_AGC, &on);
  // The default target leaves normal speech near -30 dBFS; this one brings it to about -20.
  float agcLevel = kAgcLevel;
  speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_AGC_LEVEL, &agcLevel);
  // The preprocessor also removes what echo the canceller left behind.
  speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
}

SpeechProcessor::~SpeechProcessor() {
  // The preprocessor holds a pointer to the echo state, so it goes first.
  speex_preprocess_state_destroy(preprocess_);
  speex_echo_state_destroy(echo_);
}

// Clears just the learned echo path; the preprocessor keeps its noise estimate and gain.
void SpeechProcessor::reset() { speex_echo_state_reset(echo_); }

void SpeechProcessor::process(const Frame& mic, const Frame& played, Frame& out) {
  Pcm16 mic16, played16, clean16;
  toPcm16(mic, mic16);
  toPcm16(played, played16);
  speex_echo_cancellation(echo_, mic16.data(), played16.data(), clean16.data());
  // Works in place on the frame the canceller has just produced.
  speex_preprocess_run(preprocess_, clean16.data());
  fromPcm16(clean16, out);
}

}  // namespace kvo::audio

// The microphone side: frames gathered from any block size, sent only while sending is on,
// the microphone volume, and the echo canceller and noise suppressor really at work.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voice/audio/CapturePipeline.h"
#include "voice/audio/VoiceDecoder.h"
#include "voice/support/AudioSignals.h"

namespace kvo::test {
namespace {

using audio::CapturePipeline;
using audio::EchoReference;
using audio::EncodedFrame;
using audio::Frame;
using audio::kFrameSamples;

// Feeds `signal` in blocks of `block` samples and collects what the pipeline sends.
std::vector<EncodedFrame> capture(CapturePipeline& pipeline, const std::vector<float>& signal,
                                  size_t block = 333) {
  std::vector<EncodedFrame> sent;
  for (size_t at = 0; at < signal.size(); at += block) {
    pipeline.onCaptured(signal.data() + at, std::min(block, signal.size() - at));
    EncodedFrame f;
    while (pipeline.popEncoded(f)) sent.push_back(f);
  }
  return sent;
}

std::vector<float> decodeAll(const std::vector<EncodedFrame>& frames) {
  audio::VoiceDecoder decoder;
  std::vector<float> out;
  for (const auto& f : frames) {
    Frame pcm;
    decoder.decode({f.bytes.data(), f.size}, pcm);
    out.insert(out.end(), pcm.begin(), pcm.end());
  }
  return out;
}

std::vector<float> tail(const std::vector<float>& s, double seconds) {
  const size_t n = std::min(s.size(), static_cast<size_t>(seconds * audio::kSampleRate));
  return {s.end() - static_cast<std::ptrdiff_t>(n), s.end()};
}

TEST(CapturePipeline, SendsOneFrameEvery20MillisecondsOnlyWhileSending) {
  CapturePipeline pipeline;
  const auto speech = beeps(440.0, 1.0, 0.2f);
  EXPECT_TRUE(capture(pipeline, speech).empty());
  EXPECT_FALSE(pipeline.speaking());

  pipeline.setSending(true);
  const auto sent = capture(pipeline, speech);
  ASSERT_EQ(sent.size(), 50u);
  // Sequence numbers count every captured frame, so the second of silence shows as a jump.
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].sequence, 50 + i);
  const auto heard = decodeAll(sent);
  EXPECT_GT(levelAt(heard.data() + 4800, 9600, 440.0), 0.05);  // inside the beep
  capture(pipeline, tone(440.0, 0.1, 0.2f));
  EXPECT_TRUE(pipeline.speaking());

  pipeline.setSending(false);
  EXPECT_TRUE(capture(pipeline, speech).empty());
  EXPECT_FALSE(pipeline.speaking());
}

TEST(CapturePipeline, MicrophoneVolumeScalesWhatIsSent) {
  const auto speech = beeps(440.0, 2.0, 0.2f);
  auto levelFor = [&](float percent) {
    CapturePipeline pipeline;
    pipeline.setSending(true);
    pipeline.setMicVolume(percent);
    const auto heard = decodeAll(capture(pipeline, speech));
    return levelAt(heard.data() + 48000 + 4800, 9600, 440.0);  // the second beep
  };
  const double full = levelFor(100);
  EXPECT_GT(full, 0.05);
  EXPECT_NEAR(levelFor(50) / full, 0.5, 0.08);
  EXPECT_NEAR(levelFor(150) / full, 1.0, 0.08);  // clamped to 100
  EXPECT_LT(levelFor(0), 0.001);
  EXPECT_LT(levelFor(-5), 0.001);
}

// What the far side says, shaped like speech: a moving pitch in syllable-long bursts, so
// the noise suppressor alone does not remove it.
std::vector<float> farSpeech(double seconds) {
  auto out = noise(seconds, 0.25f, 11);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / audio::kSampleRate;
    const double envelope = std::fmod(t, 0.3) < 0.2 ? 1.0 : 0.1;
    out[i] = static_cast<float>(envelope * (0.5 * out[i] + 0.2 * std::sin(2 * M_PI * (300 + 200 * std::sin(t * 3)) * t)));
  }
  return out;
}

TEST(CapturePipeline, EchoOfTheSpeakerIsCancelled) {
  // The microphone hears the speaker 40 ms late at half its level, and nothing else.
  const double seconds = 6.0;
  const auto played = farSpeech(seconds);
  std::vector<float> mic(played.size(), 0.0f);
  const size_t delay = 2 * kFrameSamples;
  for (size_t i = delay; i < mic.size(); ++i) mic[i] = 0.5f * played[i - delay];

  auto run = [&](bool withReference) {
    EchoReference reference;
    CapturePipeline pipeline(withReference ? &reference : nullptr);
    pipeline.setSending(true);
    std::vector<EncodedFrame> sent;
    for (size_t i = 0; i * kFrameSamples < mic.size(); ++i) {
      reference.push(frameAt(played, i));  // the output renders its frame, then the mic hears
      const auto m = frameAt(mic, i);
      pipeline.onCaptured(m.data(), m.size());
      EncodedFrame f;
      while (pipeline.popEncoded(f)) sent.push_back(f);
    }
    return rms(tail(decodeAll(sent), 2.0));
  };
  const double without = run(false);
  const double with = run(true);
  EXPECT_GT(without, 0.02);  // the echo is loud enough that suppression alone does not hide it
  EXPECT_LT(dB(with / without), -12.0) << "with " << with << " without " << without;
}

// Signal-to-noise ratio of a beeps() signal: the beep's 440 Hz level against the RMS of the
// pauses, both away from the edges, over the last `seconds`.
double beepSnrDb(const std::vector<float>& s, double seconds) {
  const size_t rate = audio::kSampleRate;
  double signal = 0.0, noiseSum = 0.0;
  int beepsSeen = 0, pauses = 0;
  for (size_t second = (s.size() / rate) - static_cast<size_t>(seconds); second < s.size() / rate; ++second) {
    const size_t at = second * rate;
    signal += levelAt(s.data() + at + rate / 10, rate / 5, 440.0);
    noiseSum += rms(s.data() + at + rate * 6 / 10, rate * 3 / 10);
    ++beepsSeen;
    ++pauses;
  }
  return dB((signal / beepsSeen) / (noiseSum / pauses));
}

TEST(CapturePipeline, NoiseIsSuppressedAndSpeechKept) {
  CapturePipeline pipeline;
  pipeline.setSending(true);
  auto input = beeps(440.0, 5.0, 0.1f);
  const auto hiss = noise(5.0, 0.03f);
  for (size_t i = 0; i < input.size(); ++i) input[i] += hiss[i];
  const double before = beepSnrDb(input, 2.0);
  const double after = beepSnrDb(decodeAll(capture(pipeline, input)), 2.0);
  EXPECT_GT(after - before, 10.0) << "before " << before << " dB, after " << after << " dB";
}

}  // namespace
}  // namespace kvo::test

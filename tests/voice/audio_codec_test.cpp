// Opus both ways: speech-band tones survive, the bitrate fits the voice server's allowance,
// and packets we cannot play are told apart.
#include <gtest/gtest.h>
#include <opus.h>

#include <vector>

#include "voice/audio/VoiceDecoder.h"
#include "voice/audio/VoiceEncoder.h"
#include "voice/support/AudioSignals.h"

namespace kvo::test {
namespace {

using audio::Frame;
using audio::kFrameSamples;
using audio::VoiceDecoder;
using audio::VoiceEncoder;

TEST(VoiceCodec, ToneKeepsItsPitchAndLevelAndFitsTheBandwidth) {
  for (double hz : {220.0, 440.0, 1000.0, 3000.0}) {
    SCOPED_TRACE(hz);
    const auto input = tone(hz, 2.0, 0.3f);
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    std::vector<float> output;
    size_t bytes = 0;
    const size_t frames = input.size() / kFrameSamples;
    for (size_t i = 0; i < frames; ++i) {
      const auto packet = encoder.encode(frameAt(input, i));
      ASSERT_FALSE(packet.empty());
      bytes += packet.size();
      Frame decoded;
      ASSERT_EQ(decoder.decode(packet, decoded), VoiceDecoder::Result::Ok);
      output.insert(output.end(), decoded.begin(), decoded.end());
    }
    // Skip the codec's start-up; the rest carries the tone at close to its level.
    const std::vector<float> steady(output.begin() + 10 * kFrameSamples, output.end());
    EXPECT_NEAR(levelAt(steady, hz), 0.3, 0.06);
    EXPECT_LT(levelAt(steady, hz * 1.5), 0.03);
    // Opus bits per second, within the codec's own rate control margin.
    EXPECT_LT(static_cast<double>(bytes) * 8 / 2.0, audio::kOpusBitrate * 1.15);
  }
}

TEST(VoiceCodec, DecoderRefusesWhatIsNotOneTwentyMillisecondFrame) {
  // A frame of another length, made by a differently configured encoder.
  int error = 0;
  OpusEncoder* other = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
  ASSERT_EQ(error, OPUS_OK);
  std::vector<float> sixty(2880, 0.1f);
  std::vector<uint8_t> longPacket(1000);
  longPacket.resize(opus_encode_float(other, sixty.data(), 2880, longPacket.data(), 1000));
  opus_encoder_destroy(other);

  struct Case {
    const char* name;
    std::vector<uint8_t> packet;
    VoiceDecoder::Result expected;
  };
  const Case cases[] = {
      {"empty", {}, VoiceDecoder::Result::Undecodable},
      {"code 3 without its count byte", {0x03}, VoiceDecoder::Result::Undecodable},
      {"declares more frames than a packet holds", {0xFB, 0xFF, 0x01}, VoiceDecoder::Result::Undecodable},
      {"larger than any packet we take", std::vector<uint8_t>(audio::kMaxOpusPacketBytes + 1, 0x78),
       VoiceDecoder::Result::Undecodable},
      {"a 60 ms frame", longPacket, VoiceDecoder::Result::WrongDuration},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceDecoder decoder;
    Frame out;
    out.fill(1.0f);
    EXPECT_EQ(decoder.decode(c.packet, out), c.expected);
    EXPECT_EQ(rms(out.data(), out.size()), 0.0);  // never plays leftovers
  }
}

TEST(VoiceCodec, ConcealmentContinuesTheToneAndFadesOut) {
  const auto input = tone(440.0, 1.0, 0.3f);
  VoiceEncoder encoder;
  VoiceDecoder decoder;
  Frame out;
  for (size_t i = 0; i < 30; ++i) decoder.decode(encoder.encode(frameAt(input, i)), out);
  decoder.conceal(out);
  const double first = levelAt(out.data(), out.size(), 440.0);
  EXPECT_GT(first, 0.1);  // a lost frame is bridged, not a click of silence
  for (int i = 0; i < 20; ++i) decoder.conceal(out);
  EXPECT_LT(rms(out.data(), out.size()), first / 4);
}

}  // namespace
}  // namespace kvo::test

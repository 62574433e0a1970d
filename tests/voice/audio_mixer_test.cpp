// Mixing received participants: each at its own volume, receiving switched per participant,
// bad senders silenced alone, the game's sound on the same output.
#include <gtest/gtest.h>

#include <opus.h>

#include <chrono>
#include <map>
#include <vector>

#include "voice/audio/PlaybackMixer.h"
#include "voice/audio/VoiceEncoder.h"
#include "voice/support/AudioSignals.h"

namespace kvo::test {
namespace {

using audio::Frame;
using audio::kFrameSamples;
using audio::PlaybackMixer;
using audio::StreamBlock;
using Clock = audio::FloodGuard::Clock;
using Packet = std::vector<uint8_t>;

// Packet i holds the 20 ms of tone at frame i. One encoder makes them all because Opus carries
// state from frame to frame, so the packets must be fed in order to decode cleanly.
std::vector<Packet> encodeTone(double hz, int frames, float amplitude = 0.3f) {
  const auto signal = tone(hz, frames * 0.02, amplitude);
  audio::VoiceEncoder encoder;
  std::vector<Packet> packets;
  for (int i = 0; i < frames; ++i) {
    const auto p = encoder.encode(frameAt(signal, i));
    packets.emplace_back(p.begin(), p.end());
  }
  return packets;
}

// Drives a mixer tick by tick: each participant's packet for the tick, then 20 ms rendered
// (in uneven pieces, as a device may ask).
class MixerRun : public ::testing::Test {
 protected:
  void feed(uint32_t id, const Packet& packet) {
    // Numbers start at 0 for each id and keep counting when a participant is removed and added
    // again. All packets fed between two ticks carry the same arrival time.
    mixer.pushPacket(id, sequences[id]++, packet, now);
  }
  void tick() {
    size_t done = 0;
    // The pieces add up to 960 samples, exactly one 20 ms frame, though neither is a whole frame.
    for (size_t piece : {size_t{441}, size_t{519}}) {
      mixer.render(scratch.data(), piece);
      output.insert(output.end(), scratch.begin(), scratch.begin() + piece);
      done += piece;
    }
    // Time moves only here, so flood detection sees simulated time and does not depend on how fast
    // the test runs.
    now += std::chrono::milliseconds(20);
  }
  // The output after the first `skipFrames` frames (start-up of the jitter buffer and codec).
  std::vector<float> steady(size_t skipFrames = 10) const {
    // The minimum keeps the start inside the output when less was rendered than is to be skipped;
    // the result is then empty.
    return {output.begin() + std::min(output.size(), skipFrames * kFrameSamples), output.end()};
  }

  PlaybackMixer mixer;
  std::map<uint32_t, uint64_t> sequences;
  Clock::time_point now{};
  std::vector<float> output;
  std::array<float, kFrameSamples> scratch{};
};

TEST_F(MixerRun, EachParticipantPlaysAtItsOwnVolumeTimesTheOutputVolume) {
  struct Case {
    float volume;
    float outputVolume;
    double gain;  // relative to participant 9, which stays at unity
  };
  // A participant's gain is its volume divided by 50, and 130 is clamped to 100, giving 2.0 and
  // not 2.6. The output volume scales both participants, so it cancels out of the ratio: 50 at
  // output 25 still gives 1.0.
  const Case cases[] = {{50, 50, 1.0}, {25, 50, 0.5}, {100, 50, 2.0}, {50, 25, 1.0},
                        {0, 50, 0.0},  {50, 0, 0.0},  {130, 50, 2.0}};
  // Different pitches let each participant's level be measured separately in the mixed output.
  const auto a = encodeTone(440.0, 60, 0.2f);
  const auto b = encodeTone(1000.0, 60, 0.2f);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " at output " << c.outputVolume);
    mixer.removeAllParticipants();
    output.clear();
    mixer.addParticipant(7);
    mixer.addParticipant(9);
    mixer.setVolume(7, c.volume);  // 9 stays at unity: the reference
    mixer.setOutputVolume(c.outputVolume);
    for (int i = 0; i < 60; ++i) {
      feed(7, a[i]);
      feed(9, b[i]);
      tick();
    }
    const auto s = steady();
    const double reference = levelAt(s, 1000.0);
    // With the output at 0 the reference is silent as well, so the ratio below would have no
    // meaning.
    if (c.outputVolume == 0) {
      EXPECT_LT(rms(s), 1e-6);
      continue;
    }
    // At output 25 the reference is expected at 0.2 * 25 / 50 = 0.1.
    EXPECT_NEAR(reference, 0.2 * c.outputVolume / 50, 0.04);
    EXPECT_NEAR(levelAt(s, 440.0) / reference, c.gain, 0.1);
  }
}

TEST_F(MixerRun, ReceivingOffSilencesOnlyThatParticipantUntilItIsBackOn) {
  const auto a = encodeTone(440.0, 90);
  const auto b = encodeTone(1000.0, 90);
  mixer.addParticipant(1);
  mixer.addParticipant(2);
  mixer.setReceiving(1, false);
  for (int i = 0; i < 45; ++i) {
    feed(1, a[i]);
    feed(2, b[i]);
    tick();
  }
  const auto off = steady();
  EXPECT_LT(levelAt(off, 440.0), 0.005);
  EXPECT_GT(levelAt(off, 1000.0), 0.2);
  mixer.setReceiving(1, true);
  // Clearing makes steady() skip the ten frames after the switch, where playback starts up again,
  // and keeps the silent part out of the measurement.
  output.clear();
  for (int i = 45; i < 90; ++i) {
    feed(1, a[i]);
    feed(2, b[i]);
    tick();
  }
  EXPECT_GT(levelAt(steady(), 440.0), 0.2);
}

TEST_F(MixerRun, ABadSenderIsSilencedAloneAndReportedOnce) {
  const Packet undecodable{0xFF, 0xFF, 0xFF};
  const Packet oversized(audio::kMaxOpusPacketBytes + 200, 0x78);
  std::vector<float> sixty(2880, 0.05f);
  // At 48000 Hz, 2880 samples last 60 ms. The packet is valid Opus and small enough; only its
  // duration is wrong.
  const auto longFrame = [&] {
    int error = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
    Packet p(1000);
    p.resize(opus_encode_float(enc, sixty.data(), 2880, p.data(), 1000));
    opus_encoder_destroy(enc);
    return p;
  }();
  const auto good = encodeTone(1000.0, 200);
  struct Case {
    const char* name;
    StreamBlock expected;
    int packetsPerTick;
    Packet bad;  // empty: a flood of good packets
  };
  // Too many bytes and too long a duration share one reason. The flood sends 40 good packets per
  // 20 ms tick, where a normal sender sends one.
  const Case cases[] = {
      {"undecodable", StreamBlock::Undecodable, 1, undecodable},
      {"oversized packet", StreamBlock::OversizedFrame, 1, oversized},
      {"60 ms frames", StreamBlock::OversizedFrame, 1, longFrame},
      {"flood", StreamBlock::Flood, 40, {}},
  };
  const auto voice = encodeTone(440.0, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mixer.removeAllParticipants();
    output.clear();
    mixer.addParticipant(1);
    mixer.addParticipant(2);
    std::vector<std::pair<uint32_t, StreamBlock>> reports;
    for (int i = 0; i < 100; ++i) {
      feed(1, voice[i]);
      for (int k = 0; k < c.packetsPerTick; ++k) feed(2, c.bad.empty() ? good[(i + k) % 200] : c.bad);
      tick();
      // Reports are drained on every tick and gathered over all 100, so a block reported again
      // later would raise the count above one.
      for (const auto& r : mixer.takeNewBlocks()) reports.push_back(r);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 2u);
    EXPECT_EQ(reports[0].second, c.expected);
    EXPECT_EQ(mixer.blocked(1), StreamBlock::None);
    EXPECT_GT(levelAt(steady(), 440.0), 0.2);  // the good speaker plays on
    // Blocked means blocked: good audio from it later is not played.
    output.clear();
    for (int i = 100; i < 150; ++i) {
      feed(2, good[i]);
      tick();
    }
    // Nothing is skipped here: the block is already in force, so even the first frame must be
    // silent.
    EXPECT_LT(levelAt(steady(0), 1000.0), 0.005);
  }
}

TEST_F(MixerRun, TheBurstAfterAStalledConnectionIsNotAFlood) {
  const auto voice = encodeTone(440.0, 250);
  mixer.addParticipant(6);
  for (int i = 0; i < 50; ++i) {
    feed(6, voice[i]);
    tick();
  }
  // Two seconds of speech held up in the connection arrive at once.
  for (int i = 50; i < 150; ++i) feed(6, voice[i]);
  for (int i = 150; i < 250; ++i) {
    feed(6, voice[i]);
    tick();
  }
  EXPECT_EQ(mixer.blocked(6), StreamBlock::None);
  // Fifty frames were rendered before the burst, so skipping 60 measures only what plays from ten
  // frames after it.
  EXPECT_GT(levelAt(steady(60), 440.0), 0.2);
}

TEST_F(MixerRun, TwoBadPacketsAreForgivenAndRejoiningClearsABlock) {
  const auto voice = encodeTone(440.0, 120);
  mixer.addParticipant(5);
  for (int i = 0; i < 40; ++i) {
    // The bad packets take the place of voice packets and use up their sequence numbers, so the
    // stream has no gap.
    feed(5, i == 10 || i == 20 ? Packet{0xFF, 0xFF, 0xFF} : voice[i]);
    tick();
  }
  EXPECT_EQ(mixer.blocked(5), StreamBlock::None);
  for (int i = 0; i < 3; ++i) feed(5, Packet{0xFF, 0xFF, 0xFF});
  tick();
  EXPECT_EQ(mixer.blocked(5), StreamBlock::Undecodable);
  // The block goes away with the participant's entry. The sequence does not restart: 43 packets
  // were fed, so the first after rejoining is number 43.
  mixer.removeParticipant(5);
  mixer.addParticipant(5);
  EXPECT_EQ(mixer.blocked(5), StreamBlock::None);
  output.clear();
  for (int i = 40; i < 100; ++i) {
    feed(5, voice[i]);
    tick();
  }
  EXPECT_GT(levelAt(steady(), 440.0), 0.2);
}

TEST_F(MixerRun, SpeakingFollowsAudibleSpeechWithAShortHold) {
  const auto voice = encodeTone(440.0, 30);
  // Encoded silence keeps packets arriving, so speaking must end because of the level and not
  // because the stream stopped. Thirty ticks are 600 ms, longer than the hold.
  const auto hush = encodeTone(440.0, 30, 0.0f);
  mixer.addParticipant(3);
  EXPECT_FALSE(mixer.speaking(3));
  for (int i = 0; i < 30; ++i) {
    feed(3, voice[i]);
    tick();
  }
  EXPECT_TRUE(mixer.speaking(3));
  for (int i = 0; i < 30; ++i) {
    feed(3, hush[i]);
    tick();
  }
  EXPECT_FALSE(mixer.speaking(3));
  EXPECT_FALSE(mixer.speaking(4));  // not a participant
}

TEST_F(MixerRun, GameSoundSharesTheOutputAndIgnoresTheVoiceVolume) {
  const auto game = tone(660.0, 1.0, 0.25f);
  const auto voice = encodeTone(440.0, 50);
  mixer.addParticipant(1);
  mixer.setOutputVolume(0);  // the speaker toggle mutes voice, not the game
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(mixer.pushGameSound(frameAt(game, i)));
    feed(1, voice[i]);
    tick();
  }
  const auto s = steady();
  // The tolerance is tight because game sound is pushed as plain samples and never passes through
  // Opus.
  EXPECT_NEAR(levelAt(s, 660.0), 0.25, 0.01);
  EXPECT_LT(levelAt(s, 440.0), 0.001);
}

TEST_F(MixerRun, PacketsOfStrangersAndAFullRoomAreRefused) {
  for (uint32_t id = 1; id <= PlaybackMixer::kMaxParticipants; ++id) ASSERT_TRUE(mixer.addParticipant(id));
  EXPECT_FALSE(mixer.addParticipant(1000));
  EXPECT_FALSE(mixer.addParticipant(0));
  const auto voice = encodeTone(440.0, 40);
  for (int i = 0; i < 40; ++i) {
    feed(1000, voice[i]);
    tick();
  }
  // Nobody admitted sends anything, so any sound at all would come from the refused participant.
  EXPECT_LT(rms(output), 1e-6);
}

}  // namespace
}  // namespace kvo::test

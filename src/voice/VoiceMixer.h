#pragma once
// Proximity voice: every other room member is heard at a gain from the distance between the
// two characters, pushed as that participant's playback volume; members out of hearing are
// not received at all. Updated ten times a second while in a room.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvo {

struct MapPosition {
  int32_t cx = 0;
  int32_t cy = 0;
};

class VoiceMixer {
 public:
  // Participant volume at gain 1 (the voice platform's 0..100 scale, 50 unchanged).
  static constexpr float PARTICIPANT_NOMINAL_VOLUME = 50.0f;

  // The voice room as the mixer reads it.
  class Room {
   public:
    virtual ~Room() = default;
    virtual bool inRoom() const = 0;
    virtual bool isTesting() const = 0;
    virtual std::vector<int32_t> memberCharIds() const = 0;
    virtual std::string puidOf(int32_t charId) const = 0;  // empty: none known
  };
  // The characters of the current map.
  class Map {
   public:
    virtual ~Map() = default;
    virtual std::optional<MapPosition> ownPosition() const = 0;
    virtual std::optional<MapPosition> positionOf(int32_t charId) const = 0;
  };
  // Where the gains go.
  class ParticipantAudio {
   public:
    virtual ~ParticipantAudio() = default;
    virtual void setParticipantVolume(const std::string& puid, float volume) = 0;
    virtual void setReceiveEnabled(const std::string& puid, bool enabled) = 0;
  };

  VoiceMixer(Room& room, Map& map, ParticipantAudio& audio) : room_(room), map_(map), audio_(audio) {}

  // On each successful room join: forgets what was sent and remembers the own id.
  void start(const std::string& localUserId);
  // On every leave.
  void stop();
  float computeGain(int32_t charId) const;
  void updateGains();

  const std::map<int32_t, float>& appliedGains() const { return appliedGains_; }
  // True for members heard with gain 0 at the last update (not received).
  bool isFar(int32_t charId) const;

 private:
  Room& room_;
  Map& map_;
  ParticipantAudio& audio_;
  std::string localPuid;
  std::map<int32_t, float> appliedGains_;
  std::map<int32_t, bool> farState;
};

}  // namespace kvo

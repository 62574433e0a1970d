#pragma once
// The voice subsystem's driver, once per frame: ticks the platform, runs the waiting
// routines (start-up, joins), smooths the master volume in a room, triggers proximity gain
// updates, leaves the room on a map or zone change or off the game screen, and joins the
// current map's room by itself with back-off. One per process; it serves variant 1.
#include <functional>
#include <memory>
#include <vector>

#include "voice/EosAuth.h"
#include "voice/VoiceNet.h"
#include "voice/VoiceRoom.h"

namespace kvo {

class IVoiceGame;
class IVoiceRoomHooks;

class VoiceBootstrap {
 public:
  // A waiting routine: advanced once per frame with the frame time; true when it is over.
  using Routine = std::function<bool(float dt)>;

  static constexpr float AUTO_JOIN_FIRST_DELAY = 1.5f;
  static constexpr float AUTO_JOIN_MAX_DELAY = 10.0f;
  static constexpr int AUTO_JOIN_ATTEMPTS = 3;
  static constexpr float ROOM_MASTER_VOLUME = 0.75f;
  static constexpr float MASTER_GLIDE_PER_S = 1.5f;

  VoiceBootstrap(IVoiceGame& game, IVoiceRoomHooks& hooks, EosAuth::PlatformFactory factory);

  void Run(Routine routine);
  void suspendAutoJoin();
  void resumeAutoJoin();
  // Per frame, with the unscaled frame time in seconds.
  void update(float dt);
  void onPause();
  void onResume();
  void onQuit();

  EosAuth& auth() { return auth_; }
  const EosAuth& auth() const { return auth_; }
  VoiceNet& net() { return net_; }
  VoiceRoom& room() { return room_; }
  const VoiceRoom& room() const { return room_; }

  float gainTimer = 0;
  float autoJoinTimer = 0;
  int autoJoinAttempts = 0;
  float autoJoinDelay = AUTO_JOIN_FIRST_DELAY;
  bool autoJoinSuspended = false;
  int lastMapId = -1;
  int lastZoneId = -1;

 private:
  void glideMasterVolume(float dt);
  void leaveIfInRoom();
  void resetAutoJoin();
  void autoJoin(float dt);
  void runRoutines(float dt);

  IVoiceGame& game_;
  IVoiceRoomHooks& hooks_;
  VoiceNet net_;
  EosAuth auth_;
  VoiceRoom room_;
  std::vector<Routine> routines_;
};

}  // namespace kvo

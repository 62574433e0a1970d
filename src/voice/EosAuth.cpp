/*
 * Brings the voice platform up, signs the device in and registers the resulting product user id
 * with the game server. Startup queues a StartupRoutine on the bootstrap, which steps it once per
 * frame; the platform's callbacks only fill shared result objects that later steps poll.
 * OnPuidReady and OnLoginSent may come in either order, and both end in TryRegister. A platform
 * call that throws during start-up leads to DisableNativeVoice, after which waiting routines end
 * and Startup does nothing more.
 */
#include "voice/EosAuth.h"

#include <memory>

#include "platform/base/Text.h"
#include "voice/IVoiceGame.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceNet.h"

namespace kvo {

namespace {
const char* trueFalse(bool on) { return on ? "True" : "False"; }
}  // namespace

// One start-up attempt, advanced once per frame: the platform, a sign-in, and when that
// finds no device identity, its creation and a second sign-in; then, failing, another
// attempt 3 s later, three in all.
class EosAuth::StartupRoutine {
 public:
  StartupRoutine(EosAuth& auth, int attempt) : auth_(auth), attempt_(attempt) {}

  // True means the routine is over and the bootstrap drops it. The flag is tested before the
  // stage, so a failure recorded between two frames ends the attempt wherever it waits.
  bool step(float dt) {
    if (auth_.nativeUnavailable) return true;
    switch (stage_) {
      case Stage::Begin: return begin();
      case Stage::WaitPlatform: return waitPlatform(dt);
      case Stage::FirstLogin: return waitLogin(dt, true);
      case Stage::WaitDeviceId: return waitDeviceId(dt);
      case Stage::SecondLogin: return waitLogin(dt, false);
      case Stage::Pause: return pause(dt);
    }
    return true;
  }

 private:
  enum class Stage { Begin, WaitPlatform, FirstLogin, WaitDeviceId, SecondLogin, Pause };
  // Shared by the routine and its sign-in callback, so an answer that comes after the time limit
  // still has valid memory to write to. A result of -1 stands for no answer.
  struct Pending {
    bool done = false;
    int result = -1;
    std::string puid;
  };

  // A platform left by an earlier attempt is reused. The closing waitPlatform(0) lets a platform
  // that is ready at once start its sign-in in the same frame.
  bool begin() {
    auth_.game_.log("[VOICE] EOS startup attempt " + std::to_string(attempt_ + 1) + "/" + std::to_string(MAX_RETRY));
    if (!auth_.platform_) {
      try {
        auth_.platform_ = auth_.factory_ ? auth_.factory_() : nullptr;
        // Thrown inside the try so that a missing factory or an empty result reaches the same
        // handler as a factory that throws.
        if (!auth_.platform_) throw voice::VoicePlatformError("no voice platform in this build");
      } catch (const std::exception& e) {
        auth_.platform_.reset();
        auth_.DisableNativeVoice("EOS native library/binding mismatch", &e);
        return true;
      }
    }
    stage_ = Stage::WaitPlatform;
    t_ = 0;
    return waitPlatform(0);
  }

  bool waitPlatform(float dt) {
    if (auth_.IsPlatformReady()) return loginOnce(Stage::FirstLogin);
    if (auth_.nativeUnavailable) return true;
    t_ += dt;
    // Running out of time here ends start-up without a retry; only a failed second sign-in leads
    // to another attempt.
    if (t_ > PLATFORM_WAIT_S) {
      auth_.game_.logWarning("[VOICE] EOS platform khoi tao qua lau - xem log EOS tren Console");
      return true;
    }
    return false;
  }

  // Starts one device-token sign-in (LoginOnce) and waits in the given stage.
  bool loginOnce(Stage next) {
    pending_ = std::make_shared<Pending>();
    try {
      // The callback holds its own copy of the pointer, so a late answer to an earlier sign-in
      // cannot alter the one now awaited.
      auth_.platform_->StartConnectLoginWithDeviceToken(auth_.DisplayName(), [p = pending_](const voice::LoginResult& r) {
        p->result = static_cast<int>(r.resultCode);
        if (r.resultCode == voice::VoiceResult::Success && r.localUserId) p->puid = *r.localUserId;
        p->done = true;
      });
    } catch (const std::exception& e) {
      auth_.DisableNativeVoice("EOS login binding call failed", &e);
      return true;
    }
    stage_ = next;
    t_ = 0;
    return false;
  }

  bool waitLogin(float dt, bool first) {
    if (!pending_->done) {
      t_ += dt;
      if (t_ < LOGIN_WAIT_S) return false;
      pending_->result = -1;
    }
    // The puid alone decides success: a timeout and a refused sign-in both leave it empty and go
    // the same way on.
    if (!pending_->puid.empty()) {
      auth_.OnPuidReady(pending_->puid);
      auth_.game_.log(first ? "[VOICE] EOS login success on first attempt" : "[VOICE] EOS login success after CreateDeviceId");
      return true;
    }
    return first ? createDeviceId() : retryOrGiveUp();
  }

  // A failure reported by the callback is only logged; the second sign-in is tried regardless and
  // decides the outcome.
  bool createDeviceId() {
    deviceIdDone_ = std::make_shared<bool>(false);
    try {
      auth_.platform_->GetConnectInterface().CreateDeviceId(
          auth_.game_.deviceModel(), [done = deviceIdDone_, &game = auth_.game_](voice::VoiceResult r) {
            if (r != voice::VoiceResult::Success) game.log(std::string("[VOICE] CreateDeviceId: ") + voice::resultName(r));
            *done = true;
          });
    } catch (const std::exception& e) {
      auth_.DisableNativeVoice("EOS device identity call failed", &e);
      return true;
    }
    stage_ = Stage::WaitDeviceId;
    t_ = 0;
    return false;
  }

  bool waitDeviceId(float dt) {
    if (!*deviceIdDone_ && t_ < DEVICE_ID_WAIT_S) {
      t_ += dt;
      return false;
    }
    return loginOnce(Stage::SecondLogin);
  }

  bool retryOrGiveUp() {
    // attempt_ counts from 0: attempts 0 and 1 lead to a pause, while attempt 2 gives 3 < 3, which
    // is false, and reports the failure.
    if (attempt_ + 1 < MAX_RETRY) {
      stage_ = Stage::Pause;
      t_ = 0;
      return false;
    }
    const int result = pending_->result;
    auth_.game_.logWarning("[VOICE] Device ID login that bai: " +
                           (result < 0 ? std::string("-1") : voice::resultName(static_cast<voice::VoiceResult>(result))));
    return true;
  }

  bool pause(float dt) {
    t_ += dt;
    if (t_ < RETRY_PAUSE_S) return false;
    // Only queues the next attempt, which takes its first step in the next frame, after this
    // routine has ended.
    auth_.runStartup(attempt_ + 1);
    return true;
  }

  EosAuth& auth_;
  const int attempt_;
  Stage stage_ = Stage::Begin;
  float t_ = 0;
  std::shared_ptr<Pending> pending_;
  std::shared_ptr<bool> deviceIdDone_;
};

void EosAuth::Startup() {
  game_.log("[VOICE] EOS Startup platform=" + game_.platformName() + " started=" + trueFalse(started) +
            " nativeUnavailable=" + trueFalse(nativeUnavailable));
  if (started || nativeUnavailable) return;
  started = true;
  runStartup(0);
}

void EosAuth::runStartup(int attempt) {
  auto routine = std::make_shared<StartupRoutine>(*this, attempt);
  boot_.Run([routine](float dt) { return routine->step(dt); });
}

void EosAuth::OnLoginSent() {
  loginSent = true;
  TryRegister();
}

void EosAuth::OnPuidReady(const std::string& id) {
  puid = id;
  TryRegister();
}

// The later of the two events finds both conditions met. Setting registered first keeps further
// calls from sending again until ResetSession.
void EosAuth::TryRegister() {
  if (!loginSent || !Ready() || registered || !game_.isConnected()) return;
  registered = true;
  net_.sendRegister();
}

// Keeps puid, so the next game login registers the same id without a new sign-in.
void EosAuth::ResetSession() {
  loginSent = false;
  registered = false;
}

// Clearing puid makes Ready() false, which also blocks registration and auto-join.
void EosAuth::DisableNativeVoice(const std::string& reason, const std::exception* error) {
  started = true;
  nativeUnavailable = true;
  loginSent = false;
  registered = false;
  puid.clear();
  nativeFailure = error ? reason + ": " + error->what() : reason;
  game_.logWarning("[VOICE] EOS native voice disabled for this process: " + nativeFailure);
}

// The prefix takes 4 of the 24 characters, leaving at most 20 of the device name.
std::string EosAuth::DisplayName() const {
  // Counted in characters: a cut never splits a UTF-8 sequence.
  return Utf8Chars::prefix("kvo-" + game_.deviceName(), 24);
}

// Not a plain query: an exception here disables native voice, so a caller that waits must check
// nativeUnavailable after a false.
bool EosAuth::IsPlatformReady() {
  try {
    return platform_ && platform_->HasPlatformInterface();
  } catch (const std::exception& e) {
    DisableNativeVoice("EOS platform initialization failed", &e);
    return false;
  }
}

void EosAuth::tickPlatform() {
  if (platform_ && !nativeUnavailable) platform_->Tick();
}

}  // namespace kvo

/*
 * Builds the voice classes in dependency order and links them by reference. The mixer reads the
 * room held by boot_ and sends its gains through audio_. Fallback reports from the audio engine
 * clear the stored device choice and reach the player as notices.
 */
#include "voice/VoiceChat.h"

#include "voice/IVoiceGame.h"

namespace kvo {

// devices_ gets a reference to ui_ before ui_ is built; that works because the VoiceDevices
// constructor merely stores it, so it must not call through it.
VoiceChat::VoiceChat(IVoiceGame& game, EosAuth::PlatformFactory factory, VoiceMixer::Map& map, IVoiceScreen& screen,
                     IMicPermission& permission, AndroidAudioManager* androidAudio)
    : game_(game),
      boot_(game, *this, std::move(factory)),
      audio_(boot_.auth(), game),
      mixer_(boot_.room(), map, audio_),
      audioMode_(androidAudio),
      devices_(audio_, boot_, game, ui_),
      ui_(boot_, audio_, devices_, game, screen, permission) {
  audio_.attach(devices_);
  audio_.onSpeaking = [this] { ui_.onSpeaking(true); };
}

// The driver goes: the phone's audio returns to normal.
VoiceChat::~VoiceChat() { audioMode_.StopVoiceMode(); }

}  // namespace kvo

namespace kvo {

void VoiceChat::onAudioEvents(const std::vector<audio::AudioEvent>& events) {
  using Kind = audio::AudioEvent::Kind;
  for (const auto& event : events) {
    if (event.kind == Kind::InputFellBack) {
      // With the id empty, the next device refresh picks a microphone by itself again.
      devices_.selectedInputId.clear();
      devices_.selectedInputName.clear();
    } else if (event.kind == Kind::OutputFellBack) {
      devices_.selectedOutputId.clear();
      devices_.selectedOutputName.clear();
    }
    if (const std::string notice = audio::audioEventNotice(event); !notice.empty()) game_.addInfo(notice);
  }
}

}  // namespace kvo

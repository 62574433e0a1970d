/*
 * Loads the device lists, applies the chosen devices and runs the microphone test. A refresh is a
 * chain of callbacks: inputs first, then outputs, then the caller's onDone. Choices are kept as id
 * and name, separate from the lists, so they outlive a refresh. The test shares the voice room
 * with normal talk, so one has to end before the other starts.
 */
#include "voice/VoiceDevices.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "voice/IVoiceGame.h"
#include "voice/VoiceBootstrap.h"

namespace kvo {

namespace {

// "VoiceProcessing" ignoring case; device names are UTF-8, the word is ASCII.
bool namesVoiceProcessing(const std::string& name) {
  std::string lower = name;
  // Bytes from 0x80 up belong to multi-byte UTF-8 characters and pass unchanged; tolower sees
  // ASCII alone.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
  return lower.find("voiceprocessing") != std::string::npos;
}

}  // namespace

// The result points into inputs, so it is valid only as long as that vector is. With "Built-in" as
// the default and "USB VoiceProcessing" after it, the second wins, because the name is searched
// before the default flag.
const VoiceDevices::DeviceInfo* VoiceDevices::autoPick(const std::vector<DeviceInfo>& inputs) {
  if (inputs.empty()) return nullptr;
  for (const auto& d : inputs) {
    if (namesVoiceProcessing(d.Name)) return &d;
  }
  for (const auto& d : inputs) {
    if (d.IsDefault) return &d;
  }
  return &inputs.front();
}

void VoiceDevices::refresh(std::function<void()> onDone) {
  inputs.reset();
  outputs.reset();
  try {
    audio_.queryInputDevices(
        [this, onDone = std::move(onDone)](VoiceAudio::DeviceList list) { inputsArrived(std::move(list), onDone); });
  } catch (const std::exception&) {
    // A query that throws still ends the refresh: both lists become present but empty, and onDone
    // runs.
    inputs.emplace();
    outputs.emplace();
    if (onDone) onDone();
  }
}

void VoiceDevices::inputsArrived(VoiceAudio::DeviceList list, std::function<void()> onDone) {
  inputs = list.value_or(std::vector<DeviceInfo>{});
  // An earlier choice is kept as it is, even when the new list does not contain it.
  if (selectedInputId.empty()) {
    if (const DeviceInfo* pick = autoPick(*inputs)) {
      selectedInputId = pick->Id;
      selectedInputName = pick->Name;
      audio_.setInputDevice(selectedInputId);
    }
  }
  audio_.queryOutputDevices([this, onDone = std::move(onDone)](VoiceAudio::DeviceList outs) {
    outputs = outs.value_or(std::vector<DeviceInfo>{});
    if (onDone) onDone();
  });
}

void VoiceDevices::selectInput(const DeviceInfo& d) {
  selectedInputId = d.Id;
  selectedInputName = d.Name;
  audio_.setInputDevice(d.Id);
  game_.addInfo("Đã chuyển mic sang: " + d.Name);
}

void VoiceDevices::selectOutput(const DeviceInfo& d) {
  selectedOutputId = d.Id;
  selectedOutputName = d.Name;
  audio_.setOutputDevice(d.Id);
  game_.addInfo("Đã chuyển tiếng thoại sang: " + d.Name);
}

bool VoiceDevices::isTesting() const { return boot_.room().IsTesting; }

void VoiceDevices::toggleTest() {
  VoiceRoom& room = boot_.room();
  if (!mic_.isMicAuthorized()) {
    mic_.toggleMic();  // asks for the permission
    return;
  }
  if (room.inRoom() && !room.IsTesting) {
    game_.startOKDlg("Đang bật mic trong khu, tắt mic trước khi test");
    return;
  }
  if (room.IsTesting) {
    // leave() also clears IsTesting, but tells the server nothing, hence the separate message.
    room.leave();
    boot_.net().sendLeave();
    game_.startOKDlg("Đã dừng test mic");
    return;
  }
  if (!boot_.auth().Ready()) {
    game_.startOKDlg("Voice chưa sẵn sàng, thử lại sau vài giây");
    return;
  }
  // Set before the request because the join that follows the server's grant reads this flag to
  // turn the echo on.
  room.IsTesting = true;
  boot_.net().sendJoinTest();
  game_.startOKDlg("Đang test mic - nói thử, bạn sẽ nghe lại giọng của mình\nBấm Test mic lần nữa để dừng");
}

}  // namespace kvo

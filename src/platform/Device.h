#pragma once
// Facts about the machine: host name, OS and machine, a stable random identifier.
#include <string>

namespace kvo {

class Preferences;

std::string hostDeviceName();   // host name, "unknown" if none
std::string hostDeviceModel();  // e.g. "Linux 6.1.0 x86_64"
// The identifier stored under "kvo_device_id"; created (32 hex digits from the system's
// random source) and saved on first use.
std::string storedDeviceId(Preferences& prefs);

}  // namespace kvo

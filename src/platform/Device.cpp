/*
 * Asks the system for host facts and keeps a random identifier in the preferences. A well-formed
 * stored identifier is returned unchanged; an absent or malformed one is replaced and saved.
 */
#include "platform/Device.h"

#include <openssl/rand.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <random>

#include "platform/Preferences.h"
#include "platform/base/mSystem.h"

namespace kvo {
namespace {

constexpr const char* DEVICE_ID_KEY = "kvo_device_id";

// Accepts only the form randomHexId writes: 16 bytes as two lowercase digits each, 32 in all.
// Uppercase digits are refused.
bool isHexId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string randomHexId() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::random_device rd;  // the OS random source; only if OpenSSL's is unavailable
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  std::string hex;
  // Two digits and the terminating zero. The padding in %02x keeps the length fixed: byte 10
  // becomes "0a", not "a".
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

}  // namespace

std::string hostDeviceName() {
  char name[256] = {};
  // The last byte stays zero, because gethostname need not terminate a name it cuts short.
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "unknown";
  return name;
}

std::string hostDeviceModel() {
  utsname u{};
  if (uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string storedDeviceId(Preferences& prefs) {
  std::string id = prefs.getString(DEVICE_ID_KEY);
  if (isHexId(id)) return id;
  id = randomHexId();
  prefs.setString(DEVICE_ID_KEY, id);
  if (!prefs.save()) mSystem::warn("device id: not saved; a new one will be made next run");
  return id;
}

}  // namespace kvo

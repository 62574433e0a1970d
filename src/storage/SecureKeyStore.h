#pragma once
// Where the device key that seals password records lives. The default keeps it in a file
// outside the data dir (FileKeyStore); a system keyring can take its place.
#include <array>
#include <cstdint>
#include <optional>

namespace kvo {

using DeviceKey = std::array<uint8_t, 32>;  // AES-256

class SecureKeyStore {
 public:
  virtual ~SecureKeyStore() = default;
  // The device key, created on first use; none (with the reason logged) when it cannot be
  // read or created.
  virtual std::optional<DeviceKey> deviceKey() = 0;
};

}  // namespace kvo

#pragma once
// Device key in a file: 32 random bytes in "<dir>/device.key", mode 0600, the dir 0700.
// The default dir is $XDG_CONFIG_HOME/kovara, else ~/.config/kovara: outside the data
// dir, so copying or wiping the data dir never carries or loses the key with the records.
// The file is made on first use: written to a temp file and linked into place, so two
// processes racing to create it end up with the same key.
#include <filesystem>
#include <mutex>
#include <optional>

#include "storage/SecureKeyStore.h"

namespace kvo {

class FileKeyStore : public SecureKeyStore {
 public:
  static constexpr const char* FILE_NAME = "device.key";

  explicit FileKeyStore(std::filesystem::path dir);
  // $XDG_CONFIG_HOME/kovara, else $HOME/.config/kovara; empty when neither is set.
  static std::filesystem::path defaultDir();

  std::optional<DeviceKey> deviceKey() override;

 private:
  // *missing tells a file that is not there from one that cannot be used.
  std::optional<DeviceKey> readKey(const std::filesystem::path& file, bool* missing = nullptr);
  std::optional<DeviceKey> createKey(const std::filesystem::path& file);

  std::filesystem::path dir_;
  std::mutex mutex_;
  std::optional<DeviceKey> cached_;
};

}  // namespace kvo

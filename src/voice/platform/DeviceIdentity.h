#pragma once
// The device's identity for voice sign-in: a random id made once and kept in a file, from
// which a stable product user id follows. The file is the only secret of the sign-in, so it
// is written atomically with mode 0600 and the id itself never leaves it; the product user
// id (a one-way digest of it) is what others see.
#include <optional>
#include <string>

namespace kvo::voice {

class DeviceIdentity {
 public:
  explicit DeviceIdentity(std::string file) : file_(std::move(file)) {}

  // Makes the id when there is none; false when the file cannot be written.
  bool create();
  // The product user id (32 lowercase hex digits), or none before create() or when the
  // file is damaged.
  std::optional<std::string> productUserId() const;
  const std::string& file() const { return file_; }

 private:
  std::optional<std::string> readId() const;
  std::string file_;
};

}  // namespace kvo::voice

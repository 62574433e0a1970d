#pragma once
// Salted password hashes (PBKDF2-HMAC-SHA256, OpenSSL). Only the salt, the iteration count
// and the derived key are ever stored.
#include <string>
#include <string_view>

namespace kvo::server {

struct PasswordHash {
  std::string saltHex;
  std::string hashHex;
  int iterations = 0;

  // A fresh random salt; throws std::runtime_error when OpenSSL fails.
  static PasswordHash make(std::string_view password, int iterations);
  // Constant-time comparison of the derived key.
  bool matches(std::string_view password) const;
  bool empty() const { return hashHex.empty(); }
};

}  // namespace kvo::server

/*
 * Turns a password into a salted PBKDF2 key kept as hex text, and checks a later password by
 * deriving the key again with the stored salt and iteration count. Since the count travels with
 * each hash, changing the number passed to make leaves existing hashes verifiable.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace kvo::server {

namespace {

constexpr int SALT_BYTES = 16;
constexpr int KEY_BYTES = 32;

std::string toHex(const std::vector<unsigned char>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Reverses toHex and accepts lower-case digits only; "3f" gives 3 << 4 | 15, which is 63. On a bad
// digit it returns false with out partly filled, so callers must not use out then.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<unsigned char>(hi << 4 | lo));
  }
  return true;
}

std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations) {
  std::vector<unsigned char> key(KEY_BYTES);
  // OpenSSL returns 1 on success; anything else throws, so an underived key is never returned.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), KEY_BYTES, key.data()) != 1)
    throw std::runtime_error("password hashing failed");
  return key;
}

}  // namespace

PasswordHash PasswordHash::make(std::string_view password, int iterations) {
  std::vector<unsigned char> salt(SALT_BYTES);
  if (RAND_bytes(salt.data(), SALT_BYTES) != 1) throw std::runtime_error("no random bytes for a salt");
  return PasswordHash{toHex(salt), toHex(derive(password, salt, iterations)), iterations};
}

bool PasswordHash::matches(std::string_view password) const {
  std::vector<unsigned char> salt, expected;
  // A malformed record simply matches nothing, and so does an empty one. The size test also
  // guarantees that the comparison below has KEY_BYTES bytes to read on both sides.
  if (iterations < 1 || !fromHex(saltHex, salt) || !fromHex(hashHex, expected) || expected.size() != KEY_BYTES) return false;
  const auto actual = derive(password, salt, iterations);
  return CRYPTO_memcmp(actual.data(), expected.data(), KEY_BYTES) == 0;
}

}  // namespace kvo::server

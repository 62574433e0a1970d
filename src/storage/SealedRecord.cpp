/*
 * Seals and opens password records with AES-256-GCM. Both directions share begin(), which keys a
 * fresh cipher context and binds the record's store key before any data passes through. seal()
 * lays out magic, version, nonce, ciphertext and tag in one buffer; open() checks that layout,
 * decrypts, and hands out the plain bytes only once the tag has matched. A failed step in either
 * gives nullopt, never partial data.
 */
#include "storage/SealedRecord.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>

namespace kvo::SealedRecord {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newContext() { return CipherCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

const unsigned char* u8(const void* p) { return static_cast<const unsigned char*>(p); }
unsigned char* u8(void* p) { return static_cast<unsigned char*>(p); }

// Starts the cipher with key and nonce and feeds the store key as additional data.
bool begin(EVP_CIPHER_CTX* ctx, bool encrypt, const DeviceKey& key, const unsigned char* nonce,
           std::string_view khoa) {
  int unused = 0;
  auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  // The cipher is chosen first because the nonce length can only be set on a context that has one,
  // and the key and nonce follow once that length is fixed. An update with a null output adds
  // authenticated data without producing ciphertext.
  return khoa.size() <= INT_MAX && init(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NONCE_BYTES),
                             nullptr) == 1 &&
         init(ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
         update(ctx, nullptr, &unused, u8(khoa.data()), static_cast<int>(khoa.size())) == 1;
}

}  // namespace

bool isSealed(const ByteArray& bytes) {
  return bytes.size() >= MAGIC.size() &&
         std::memcmp(bytes.data(), MAGIC.data(), MAGIC.size()) == 0;
}

OptionalBytes seal(const DeviceKey& key, std::string_view khoa, const ByteArray& plain) {
  // Keeps the total size, and so the int lengths passed to OpenSSL, within INT_MAX.
  if (plain.size() > static_cast<size_t>(INT_MAX) - HEADER_BYTES - TAG_BYTES) return std::nullopt;
  ByteArray out(HEADER_BYTES + plain.size() + TAG_BYTES);
  std::memcpy(out.data(), MAGIC.data(), MAGIC.size());
  out[MAGIC.size()] = static_cast<int8_t>(VERSION);
  unsigned char* nonce = u8(out.data() + MAGIC.size() + 1);
  // GCM breaks down if a nonce repeats under one key, so no record is sealed without fresh random
  // bytes.
  if (RAND_bytes(nonce, static_cast<int>(NONCE_BYTES)) != 1) return std::nullopt;
  CipherCtx ctx = newContext();
  int written = 0, last = 0;
  unsigned char* body = u8(out.data() + HEADER_BYTES);
  // GCM ciphertext is as long as its input, so the tag starts at body + plain.size(). A 10-byte
  // record becomes 42 bytes: ciphertext at 16 to 25, tag at 26 to 41.
  if (!ctx || !begin(ctx.get(), true, key, nonce, khoa) ||
      EVP_EncryptUpdate(ctx.get(), body, &written, u8(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), body + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TAG_BYTES),
                          body + plain.size()) != 1)
    return std::nullopt;
  return out;
}

OptionalBytes open(const DeviceKey& key, std::string_view khoa, const ByteArray& sealed) {
  if (!isSealed(sealed) || sealed.size() < HEADER_BYTES + TAG_BYTES ||
      static_cast<uint8_t>(sealed[MAGIC.size()]) != VERSION)
    return std::nullopt;
  const size_t bodySize = sealed.size() - HEADER_BYTES - TAG_BYTES;
  const unsigned char* nonce = u8(sealed.data() + MAGIC.size() + 1);
  const unsigned char* body = u8(sealed.data() + HEADER_BYTES);
  ByteArray tag(sealed.end() - static_cast<std::ptrdiff_t>(TAG_BYTES), sealed.end());
  ByteArray plain(bodySize);
  CipherCtx ctx = newContext();
  int written = 0, last = 0;
  // The tag must be set before the final call, which is where it is compared.
  if (!ctx || !begin(ctx.get(), false, key, nonce, khoa) ||
      EVP_DecryptUpdate(ctx.get(), u8(plain.data()), &written, body,
                        static_cast<int>(bodySize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAG_BYTES),
                          tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), u8(plain.data()) + written, &last) != 1)
    return std::nullopt;
  return plain;
}

}  // namespace kvo::SealedRecord

#pragma once
// Sealing of password records with AES-256-GCM under the device key.
//
// Sealed form (all one file, nothing else in it):
//   "KVS"  3 bytes magic
//   0x01   1 byte version
//   nonce  12 bytes, random per seal
//   ciphertext, as long as the plain record
//   tag    16 bytes
// The record's store key is bound as additional data, so a sealed file copied under
// another record's name does not open. Anything without the magic is a plain record.
#include <optional>
#include <string_view>

#include "platform/base/ByteArray.h"
#include "storage/SecureKeyStore.h"

namespace kvo::SealedRecord {

inline constexpr std::string_view MAGIC = "KVS";
inline constexpr uint8_t VERSION = 1;
inline constexpr size_t NONCE_BYTES = 12;
inline constexpr size_t TAG_BYTES = 16;
inline constexpr size_t HEADER_BYTES = 3 + 1 + NONCE_BYTES;

// Has the magic: from here on it is sealed, whole or damaged.
bool isSealed(const ByteArray& bytes);
// None only when the cipher or the random source fails.
OptionalBytes seal(const DeviceKey& key, std::string_view khoa, const ByteArray& plain);
// None for a wrong key, a damaged record or another record's file.
OptionalBytes open(const DeviceKey& key, std::string_view khoa, const ByteArray& sealed);

}  // namespace kvo::SealedRecord

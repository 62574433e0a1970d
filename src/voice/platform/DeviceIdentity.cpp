/*
 * Keeps a random id in a small file and derives the public user id from it by hashing. Both
 * create() and productUserId() go through readId(), which accepts just 64 hex digits with optional
 * trailing white space, so a damaged file counts as no id.
 */
#include "voice/platform/DeviceIdentity.h"

#include <openssl/evp.h>

#include <cctype>

#include "net/HexText.h"
#include "platform/base/AtomicFile.h"

namespace kvo::voice {

namespace {

constexpr size_t kIdBytes = 32;

bool isHex(const std::string& text) {
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

}  // namespace

std::optional<std::string> DeviceIdentity::readId() const {
  auto text = readSmallFile(file_, 256);
  if (!text) return std::nullopt;
  while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) text->pop_back();
  if (text->size() != 2 * kIdBytes || !isHex(*text)) return std::nullopt;
  return text;
}

bool DeviceIdentity::create() {
  // A usable id is kept, since a new one would change the product user id; a damaged file gets a
  // fresh one.
  if (readId()) return true;
  std::string id;
  try {
    id = randomHexText(kIdBytes);
  } catch (const std::exception&) {
    return false;
  }
  std::error_code ignored;
  // If the folder is still missing after an error here, the write below fails and reports it.
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ignored);
  return writeFileAtomically(file_, id + "\n");
}

std::optional<std::string> DeviceIdentity::productUserId() const {
  const auto id = readId();
  if (!id) return std::nullopt;
  const std::string input = "kovara voice product user id\n" + *id;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdLen = 0;
  if (EVP_Digest(input.data(), input.size(), md, &mdLen, EVP_sha256(), nullptr) != 1) return std::nullopt;
  // Half of the 32-byte digest gives the 32 hex digits.
  return hexText(md, 16);
}

}  // namespace kvo::voice

/*
 * XORs bytes with a repeating key, using separate cursors for reading and writing so the two
 * directions advance independently. Each side must process bytes in stream order, or its cursor no
 * longer matches the other end.
 */
#include "wire/Scrambler.h"

#include <stdexcept>
#include <string>

namespace kvo {

void Scrambler::setKey(std::vector<int8_t> chainedKey) {
  if (chainedKey.empty() || chainedKey.size() > MAX_KEY_LENGTH) {
    throw std::invalid_argument("scrambling key must hold 1 to 127 bytes, got " +
                                std::to_string(chainedKey.size()));
  }
  // Expects the output of chainKey; both cursors restart at the first key byte.
  key_ = std::move(chainedKey);
  curR = 0;
  curW = 0;
}

void Scrambler::clear() {
  key_.clear();
  curR = 0;
  curW = 0;
}

int8_t Scrambler::apply(int8_t b, int& cursor) {
  const int8_t out = static_cast<int8_t>(b ^ key_[static_cast<size_t>(cursor)]);
  // With a 3-byte key the cursor runs 0, 1, 2, 0.
  if (++cursor >= static_cast<int>(key_.size())) cursor = 0;
  return out;
}

void Scrambler::readKey(std::span<int8_t> bytes) {
  if (!hasKey()) return;
  for (int8_t& b : bytes) b = apply(b, curR);
}

void Scrambler::writeKey(std::span<int8_t> bytes) {
  if (!hasKey()) return;
  for (int8_t& b : bytes) b = apply(b, curW);
}

std::vector<int8_t> chainKey(std::span<const int8_t> sent) {
  std::vector<int8_t> key(sent.begin(), sent.end());
  // Uses the previous byte after chaining, so order matters: 1, 2, 3 becomes 1, 3, 0.
  for (size_t i = 1; i < key.size(); ++i) key[i] = static_cast<int8_t>(key[i] ^ key[i - 1]);
  return key;
}

}  // namespace kvo

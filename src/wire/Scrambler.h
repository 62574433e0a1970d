#pragma once
// The byte scrambling of one game connection: every byte after the key exchange is XORed
// with the next key byte of its direction. Each side owns one Scrambler per connection and
// uses readKey for what it receives and writeKey for what it sends, so the client's curW
// runs in step with the server's curR and the other way round.
#include <cstdint>
#include <span>
#include <vector>

namespace kvo {

class Scrambler {
 public:
  // The key holds at most this many bytes: its cursors are signed bytes.
  static constexpr int MAX_KEY_LENGTH = 127;

  // Installs an already chained key (see chainKey) and puts both cursors at 0.
  // Throws std::invalid_argument for an empty key or one longer than MAX_KEY_LENGTH.
  void setKey(std::vector<int8_t> chainedKey);
  // Drops the key; bytes pass unchanged from now on.
  void clear();
  bool hasKey() const { return !key_.empty(); }
  const std::vector<int8_t>& key() const { return key_; }

  // One byte in each direction; without a key the byte passes unchanged.
  int8_t readKey(int8_t b) { return hasKey() ? apply(b, curR) : b; }
  int8_t writeKey(int8_t b) { return hasKey() ? apply(b, curW) : b; }
  void readKey(std::span<int8_t> bytes);
  void writeKey(std::span<int8_t> bytes);

  int curR = 0;
  int curW = 0;

 private:
  int8_t apply(int8_t b, int& cursor);
  std::vector<int8_t> key_;
};

// Turns the key bytes as they travel into the key in use: byte i becomes byte i XOR the
// already chained byte i - 1.
std::vector<int8_t> chainKey(std::span<const int8_t> sent);

}  // namespace kvo

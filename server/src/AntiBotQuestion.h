#pragma once
// One anti-bot question: a short random answer, the characters offered as touch keys (the
// answer's own mixed with decoys) and the answer drawn as a small noisy PNG. The picture is
// the only place the answer travels: no text chunk, no key order that gives it away.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kvo::server {

struct AntiBotQuestion {
  std::string answer;  // upper-case, ANSWER_MIN to ANSWER_MAX characters of ALPHABET
  std::string keys;    // KEY_COUNT distinct characters, every one of the answer among them
  std::vector<uint8_t> png;
};

class AntiBotQuestionMaker {
 public:
  // Characters that do not look alike once drawn (no 0/O, 1/I, 2/Z, 5/S, 8/B, G/6, Q).
  static constexpr std::string_view ALPHABET = "ACDEFHJKLMNPRTUVWXY34679";
  static constexpr int ANSWER_MIN = 4, ANSWER_MAX = 5;
  static constexpr size_t KEY_COUNT = 7;
  // The picture, in canvas units (four pixels each).
  static constexpr int PICTURE_W = 56, PICTURE_H = 16;

  // seed 0: a fresh one from the system's random source.
  explicit AntiBotQuestionMaker(uint64_t seed);
  AntiBotQuestion next();

 private:
  int draw(int lo, int hi);  // uniform in [lo, hi]
  std::vector<uint8_t> picture(std::string_view answer);
  std::mt19937_64 random_;
};

}  // namespace kvo::server

/*
 * Makes a question in one pass of next(): draws the answer, builds the key set around it, then has
 * picture() paint the answer and encode it as PNG. Random choices come from random_, so in the
 * same build a fixed non-zero seed repeats the same series of questions; adding or reordering
 * draws changes that series. The painting goes layer by layer, later layers covering earlier ones.
 */
#include "AntiBotQuestion.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "picture/Picture.h"

namespace kvo::server {

namespace {

using picture::Rgba;

constexpr int BLOCK = 6;                // pixels a glyph dot is wide and high
constexpr int GLYPH_W = 5, GLYPH_H = 7;  // glyph dots
// A glyph is 5 * 6 = 30 pixels wide, which leaves a gap of 8 before the next.
constexpr int ADVANCE = 38;              // pixels from one character to the next

// 5x7 figures of the alphabet, one row per entry, most significant of five bits on the left.
struct Glyph {
  char ch;
  std::array<uint8_t, GLYPH_H> rows;
};
// The size follows ALPHABET, but the entries do not: a character added there without a figure here
// still compiles and ends in glyphOf()'s throw.
constexpr std::array<Glyph, AntiBotQuestionMaker::ALPHABET.size()> GLYPHS = {{
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
}};

const Glyph& glyphOf(char ch) {
  for (const Glyph& g : GLYPHS)
    if (g.ch == ch) return g;
  throw std::logic_error(std::string("no glyph for ") + ch);
}

uint64_t freshSeed() {
  uint64_t seed = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) throw std::runtime_error("the random source failed");
  return seed;
}

}  // namespace

AntiBotQuestionMaker::AntiBotQuestionMaker(uint64_t seed) : random_(seed != 0 ? seed : freshSeed()) {}

int AntiBotQuestionMaker::draw(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

AntiBotQuestion AntiBotQuestionMaker::next() {
  AntiBotQuestion q;
  const int length = draw(ANSWER_MIN, ANSWER_MAX);
  for (int i = 0; i < length; ++i) q.answer += ALPHABET[static_cast<size_t>(draw(0, static_cast<int>(ALPHABET.size()) - 1))];
  for (char ch : q.answer)
    if (q.keys.find(ch) == std::string::npos) q.keys += ch;
  // The answer gives at most five distinct keys, so at least two of the seven are decoys.
  // Duplicates are drawn again, which ends because ALPHABET has 24 characters.
  while (q.keys.size() < KEY_COUNT) {
    const char decoy = ALPHABET[static_cast<size_t>(draw(0, static_cast<int>(ALPHABET.size()) - 1))];
    if (q.keys.find(decoy) == std::string::npos) q.keys += decoy;
  }
  // Until here the answer's characters stand first, in the order they appear; the shuffle hides
  // that.
  std::shuffle(q.keys.begin(), q.keys.end(), random_);
  q.png = picture(q.answer);
  return q;
}

// Speckled light ground, crossing lines, then the characters, each in its own dark colour,
// slanted and shifted a little; more specks over them.
std::vector<uint8_t> AntiBotQuestionMaker::picture(std::string_view answer) {
  picture::Picture pic(PICTURE_W, PICTURE_H);
  const int pw = pic.pixelWidth(), ph = pic.pixelHeight();
  const auto channel = [this](int lo, int hi) { return static_cast<uint8_t>(draw(lo, hi)); };
  const Rgba ground{channel(200, 235), channel(200, 235), channel(200, 235), 255};
  const auto jitter = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + draw(-18, 18), 0, 255)); };
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) pic.pixel(x, y, Rgba{jitter(ground.r), jitter(ground.g), jitter(ground.b), 255});

  const auto line = [&](Rgba c) {
    int x0 = 0, y0 = draw(0, ph - 1), x1 = pw - 1, y1 = draw(0, ph - 1);
    // Integer Bresenham from the left edge to the right: err decides whether the next step goes
    // sideways, up or down, or both. x1 is never left of x0, so only y needs a sign.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    for (int err = dx + dy;;) {
      pic.pixel(x0, y0, c);
      pic.pixel(x0, y0 + 1, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, ++x0;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  };
  for (int i = draw(2, 3); i > 0; --i) line(Rgba{channel(60, 170), channel(60, 170), channel(60, 170), 255});

  const int glyphTop = (ph - GLYPH_H * BLOCK) / 2;
  // The last character needs no gap after it, so those 8 pixels are given back before centring:
  // five characters in a picture 224 pixels wide start at (224 - 190 + 8) / 2 = 21.
  int left = (pw - static_cast<int>(answer.size()) * ADVANCE + (ADVANCE - GLYPH_W * BLOCK)) / 2;
  for (char ch : answer) {
    const Glyph& g = glyphOf(ch);
    const Rgba ink{channel(10, 110), channel(10, 110), channel(10, 110), 255};
    const int slant = draw(-1, 1), x0 = left + draw(-3, 3), y0 = glyphTop + draw(-6, 6);
    for (int py = 0; py < GLYPH_H * BLOCK; ++py) {
      // Rows above the middle move one way and rows below it the other: with slant 1 the top row
      // shifts 21 / 5 = 4 pixels right and the bottom row 4 left.
      const int shift = slant * (GLYPH_H * BLOCK / 2 - py) / 5;
      for (int px = 0; px < GLYPH_W * BLOCK; ++px)
        if (g.rows[static_cast<size_t>(py / BLOCK)] & (0x10 >> (px / BLOCK))) pic.pixel(x0 + px + shift, y0 + py, ink);
    }
    left += ADVANCE;
  }

  // One speck for every 14 pixels: 224 * 64 / 14 = 1024.
  for (int i = pw * ph / 14; i > 0; --i) {
    const bool dark = draw(0, 1) == 1;
    const uint8_t v = dark ? channel(20, 120) : channel(180, 255);
    pic.pixel(draw(0, pw - 1), draw(0, ph - 1), Rgba{v, jitter(v), jitter(v), 255});
  }
  return pic.png();
}

}  // namespace kvo::server

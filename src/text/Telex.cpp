#include "text/Telex.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <optional>
#include <vector>

namespace kvo {

namespace {

constexpr UChar32 CIRCUMFLEX = 0x302, BREVE = 0x306, HORN = 0x31B;
constexpr UChar32 GRAVE = 0x300, ACUTE = 0x301, HOOK = 0x309, TILDE = 0x303, DOT_BELOW = 0x323;
constexpr UChar32 D_STROKE = 0x111, D_STROKE_UPPER = 0x110;

// One letter of the word being typed: its base letter (case kept), its vowel mark, its tone.
struct Letter {
  UChar32 base = 0;
  UChar32 mark = 0;
  UChar32 tone = 0;
  UChar32 lower() const { return u_tolower(base); }
  bool isVowel() const {
    switch (lower()) {
      case 'a': case 'e': case 'i': case 'o': case 'u': case 'y': return true;
      default: return false;
    }
  }
};

bool isToneMark(UChar32 c) { return c == GRAVE || c == ACUTE || c == HOOK || c == TILDE || c == DOT_BELOW; }

std::optional<UChar32> toneOfKey(char key) {
  switch (key) {
    case 's': return ACUTE;
    case 'f': return GRAVE;
    case 'r': return HOOK;
    case 'x': return TILDE;
    case 'j': return DOT_BELOW;
    default: return std::nullopt;
  }
}

const icu::Normalizer2* normalizer(bool compose) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  return U_SUCCESS(status) ? n : nullptr;
}

// The letters of a decomposed word; nothing when a code point is none of ours (the word is
// then left as it is).
std::optional<std::vector<Letter>> lettersOf(const icu::UnicodeString& word) {
  const icu::Normalizer2* nfd = normalizer(false);
  if (!nfd) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString d = nfd->normalize(word, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<Letter> letters;
  for (int32_t i = 0; i < d.length(); i = d.moveIndex32(i, 1)) {
    const UChar32 c = d.char32At(i);
    if (c == CIRCUMFLEX || c == BREVE || c == HORN) {
      if (letters.empty() || letters.back().mark) return std::nullopt;
      letters.back().mark = c;
    } else if (isToneMark(c)) {
      if (letters.empty() || letters.back().tone) return std::nullopt;
      letters.back().tone = c;
    } else if ((c < 0x80 && u_isalpha(c)) || c == D_STROKE || c == D_STROKE_UPPER) {
      letters.push_back({c, 0, 0});
    } else {
      return std::nullopt;
    }
  }
  return letters;
}

icu::UnicodeString wordOf(const std::vector<Letter>& letters) {
  icu::UnicodeString s;
  for (const Letter& l : letters) {
    s.append(l.base);
    if (l.mark) s.append(l.mark);
    if (l.tone) s.append(l.tone);
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = normalizer(true);
  icu::UnicodeString composed = nfc ? nfc->normalize(s, status) : s;
  return U_SUCCESS(status) ? composed : s;
}

// The vowels the tone and the marks go to: the last run of vowels, "qu" and "gi" (before
// another vowel) counting as consonants. Empty when the word has no vowel.
struct VowelRun {
  size_t first = 0, count = 0;
  bool closed = false;  // a consonant follows
};

VowelRun vowelRun(const std::vector<Letter>& w) {
  auto vowelAt = [&](size_t i) {
    if (!w[i].isVowel()) return false;
    if (i == 1 && w[1].lower() == 'u' && w[0].lower() == 'q') return false;
    if (i == 1 && w[1].lower() == 'i' && w[0].lower() == 'g' && w.size() > 2 && w[2].isVowel()) return false;
    return true;
  };
  size_t end = w.size();
  while (end > 0 && !vowelAt(end - 1)) --end;
  if (end == 0) return {};
  size_t first = end - 1;
  while (first > 0 && vowelAt(first - 1)) --first;
  return {first, end - first, end < w.size()};
}

std::optional<size_t> tonePlace(const std::vector<Letter>& w) {
  const VowelRun run = vowelRun(w);
  if (run.count == 0) return std::nullopt;
  std::optional<size_t> marked;
  for (size_t i = run.first; i < run.first + run.count; ++i)
    if (w[i].mark) marked = i;
  if (marked) return marked;
  if (run.count == 1) return run.first;
  if (run.closed) return run.first + run.count - 1;
  if (run.count == 2) {
    const UChar32 a = w[run.first].lower(), b = w[run.first + 1].lower();
    const bool second = (a == 'o' && (b == 'a' || b == 'e')) || (a == 'u' && b == 'y');
    return second ? run.first + 1 : run.first;
  }
  return run.first + 1;
}

UChar32 toneOf(const std::vector<Letter>& w) {
  for (const Letter& l : w)
    if (l.tone) return l.tone;
  return 0;
}

// The word's tone where its vowels put it now (after a mark changed them).
void placeTone(std::vector<Letter>& w, UChar32 tone) {
  for (Letter& l : w) l.tone = 0;
  if (!tone) return;
  if (const auto at = tonePlace(w)) w[*at].tone = tone;
}

// A tone key; false when the key is a plain letter after all.
bool typeTone(std::vector<Letter>& w, UChar32 tone) {
  const auto at = tonePlace(w);
  if (!at) return false;
  if (w[*at].tone == tone) {
    w[*at].tone = 0;  // typed twice: undone, and the letter goes in
    return false;
  }
  placeTone(w, tone);
  return true;
}

bool typeZ(std::vector<Letter>& w) {
  if (!toneOf(w)) return false;
  placeTone(w, 0);
  return true;
}

// "aa", "ee", "oo": the circumflex on that vowel of the run.
bool typeDoubled(std::vector<Letter>& w, char key) {
  const VowelRun run = vowelRun(w);
  for (size_t i = run.first + run.count; i-- > run.first;) {
    Letter& l = w[i];
    if (l.lower() != static_cast<UChar32>(key)) continue;
    const UChar32 tone = toneOf(w);
    if (l.mark == CIRCUMFLEX) {
      l.mark = 0;
      placeTone(w, tone);
      return false;
    }
    if (l.mark) return false;
    l.mark = CIRCUMFLEX;
    placeTone(w, tone);
    return true;
  }
  return false;
}

// "w": the breve on the a of "oa" and of a lone a, the horn on o and u ("uo" takes both);
// typed when nothing is left to mark, it takes every horn and breve off.
bool typeW(std::vector<Letter>& w) {
  const VowelRun run = vowelRun(w);
  if (run.count == 0) return false;
  const UChar32 tone = toneOf(w);
  const size_t end = run.first + run.count;
  bool changed = false;
  for (size_t i = run.first; i < end && !changed; ++i) {
    if (w[i].lower() == 'a' && !w[i].mark && (i == run.first || w[i - 1].lower() == 'o')) {
      w[i].mark = BREVE;
      changed = true;
    }
  }
  for (size_t i = run.first; i < end && !changed; ++i) {
    Letter& l = w[i];
    if (l.mark || (l.lower() != 'u' && l.lower() != 'o')) continue;
    l.mark = HORN;
    if (l.lower() == 'u' && i + 1 < end && w[i + 1].lower() == 'o' && !w[i + 1].mark) w[i + 1].mark = HORN;
    changed = true;
  }
  if (!changed) {
    for (size_t i = run.first; i < end; ++i)
      if (w[i].mark == HORN || w[i].mark == BREVE) w[i].mark = 0;
  }
  placeTone(w, tone);
  return changed;
}

bool typeD(std::vector<Letter>& w) {
  if (w.empty()) return false;
  Letter& last = w.back();
  if (last.lower() == 'd' && !last.mark) {
    last.base = last.base == 'D' ? D_STROKE_UPPER : D_STROKE;
    return true;
  }
  if (last.base == D_STROKE || last.base == D_STROKE_UPPER) {
    last.base = last.base == D_STROKE_UPPER ? 'D' : 'd';
    return false;
  }
  return false;
}

// The key changed the word (true), or goes in as a letter (false; the word may have been
// changed back by an undo).
bool applyKey(std::vector<Letter>& w, char key) {
  const char k = static_cast<char>(u_tolower(static_cast<unsigned char>(key)));
  if (const auto tone = toneOfKey(k)) return typeTone(w, *tone);
  switch (k) {
    case 'z': return typeZ(w);
    case 'a':
    case 'e':
    case 'o': return typeDoubled(w, k);
    case 'w': return typeW(w);
    case 'd': return typeD(w);
    default: return false;
  }
}

}  // namespace

std::string telexType(std::string_view text, char key) {
  std::string out(text);
  const auto c = static_cast<unsigned char>(key);
  if (c >= 0x80 || !u_isalpha(c)) return out + key;
  const icu::UnicodeString all = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The word is the run of letters (and their marks) at the end.
  int32_t start = all.length();
  while (start > 0) {
    const int32_t before = all.moveIndex32(start, -1);
    const UChar32 ch = all.char32At(before);
    if (!u_isalpha(ch) && u_getCombiningClass(ch) == 0) break;
    start = before;
  }
  auto letters = lettersOf(all.tempSubString(start));
  if (!letters || letters->empty()) return out + key;
  if (!applyKey(*letters, key)) {
    // The letter goes in, and the tone moves where the longer word puts it.
    letters->push_back({static_cast<UChar32>(c), 0, 0});
    placeTone(*letters, toneOf(*letters));
  }
  std::string head, word;
  all.tempSubString(0, start).toUTF8String(head);
  wordOf(*letters).toUTF8String(word);
  return head + word;
}

}  // namespace kvo

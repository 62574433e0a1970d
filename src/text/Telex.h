#pragma once
// Vietnamese typing by Telex on a plain keyboard: a letter typed after a word may change that
// word instead of being added. "aa" "ee" "oo" give â ê ô, "aw" "ow" "uw" give ă ơ ư ("uow"
// gives ươ), "dd" gives đ; s f r x j put the sắc, huyền, hỏi, ngã and nặng tone on the
// word's vowel and z takes the tone off. Typing the same change again undoes it and adds the
// letter ("ass" gives "as"). The tone sits where the word's vowels put it: on a vowel with a
// mark (ơ of ươ), else the only vowel, else the last one when a consonant ends the word, else
// the second of "oa", "oe", "uy" and the first of other pairs, the middle one of three.
#include <string>
#include <string_view>

namespace kvo {

// The text (UTF-8) after `key` is typed at its end.
std::string telexType(std::string_view text, char key);

}  // namespace kvo

// Telex typing: what a word becomes as its letters are typed one by one.
#include <gtest/gtest.h>

#include <string>

#include "text/Telex.h"

namespace kvo {
namespace {

// Feeds the keys singly, each into the previous result, as typing does; text is what already
// stands in the field.
std::string typed(std::string_view keys, std::string text = {}) {
  for (char k : keys) text = telexType(text, k);
  return text;
}

TEST(Telex, WordsAsTheyAreTyped) {
  // In "dduwowngf", dd gives đ, uw ư and ow ơ, then f puts its tone on ơ: "đường". A repeated key
  // undoes its mark and stays as a letter ("ass" to "as"), a later tone replaces the earlier
  // ("asf" to "à"), and z removes a tone but is an ordinary letter when there is none.
  const struct {
    const char* keys;
    const char* word;
  } cases[] = {
      {"chaof", "chào"},       {"vieetj", "việt"},       {"dduwowngf", "đường"},  {"tieengs", "tiếng"},
      {"hoaf", "hoà"},         {"quas", "quá"},          {"gif", "gì"},           {"giaf", "già"},
      {"thuyr", "thuỷ"},       {"nguyeenx", "nguyễn"},   {"khoer", "khoẻ"},       {"mays", "máy"},
      {"masy", "máy"},         {"hoafn", "hoàn"},        {"aw", "ă"},             {"ow", "ơ"},
      {"uw", "ư"},             {"DDaajy", "Đậy"},        {"Chaof", "Chào"},       {"CHAOF", "CHÀO"},
      {"ass", "as"},           {"aaa", "aa"},            {"ddd", "dd"},           {"aww", "aw"},
      {"asz", "a"},            {"az", "az"},             {"bcs", "bcs"},          {"asf", "à"},
      {"xin chaof", "xin chào"}, {"toio", "tôi"},        {"muoiwf", "mười"},      {"truwowcs", "trước"},
      {"hoawcj", "hoặc"},      {"uow", "ươ"},            {"uoww", "uow"},         {"muwa", "mưa"},
  };
  for (const auto& c : cases) EXPECT_EQ(typed(c.keys), c.word) << c.keys;
}

TEST(Telex, OnlyTheLastWordChangesAndOtherCharactersGoInAsTheyAre) {
  EXPECT_EQ(typed("s", "chào "), "chào s");
  EXPECT_EQ(typed("1s"), "1s");
  EXPECT_EQ(typed("f", "a1"), "a1f");
  EXPECT_EQ(typed("s", "日本"), "日本s") << "a word of other letters is left alone";
  // C3 opens a two-byte character, but 28 can't continue it.
  EXPECT_EQ(typed("s", std::string("\xC3\x28")), std::string("\xC3\x28") + "s") << "broken UTF-8 stays";
  EXPECT_EQ(telexType("", ' '), " ");
}

}  // namespace
}  // namespace kvo

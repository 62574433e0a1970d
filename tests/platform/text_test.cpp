/*
 * Checks trimming and the UTF-8 helpers, which count and cut by character even where one takes
 * several bytes.
 */
#include "platform/base/Text.h"

#include <gtest/gtest.h>

namespace kvo {
namespace {

TEST(TextTest, TrimTakesWhiteSpaceOrTheGivenCharacters) {
  const struct {
    std::string_view in, chars, out;
  } cases[] = {
      {"  ab c \t\r\n", kWhiteSpace, "ab c"},
      {"\v\fx\f", kWhiteSpace, "x"},
      {" \t ", kWhiteSpace, ""},
      {"", kWhiteSpace, ""},
      {":,a:b,:", ":,", "a:b"},
      {" a ", ":,", " a "},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in, c.chars), c.out) << c.in;
}

TEST(TextTest, Utf8CountsAndCutsWholeCharacters) {
  const std::string name = "Vũ trụ";  // 6 characters, 9 bytes
  EXPECT_EQ(Utf8Chars::count(name), 6u);
  EXPECT_EQ(Utf8Chars::prefix(name, 2), "Vũ");
  // V takes one byte and the next letter two, so a cap of 2 leaves a byte unused.
  EXPECT_EQ(Utf8Chars::capBytes(name, 2), "V");  // "ũ" would not fit whole
  std::string s = name;
  // The last letter is three bytes long and all three must go, leaving 6 of 9.
  Utf8Chars::popBack(s);
  EXPECT_EQ(s, "Vũ tr");
  EXPECT_EQ(Utf8Chars::printable("a\tb\n"), "ab");
}

}  // namespace
}  // namespace kvo

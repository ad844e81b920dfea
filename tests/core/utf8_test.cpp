/*
 * Tests UTF-8 validation and escaping. Validation accepts well-formed text with sequences of up to
 * four bytes and rejects each malformed input listed. Escaping replaces every byte that is not
 * part of a well-formed sequence with a backslash-x hex escape and keeps all other text as it is.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace morvantide {
namespace {

TEST(Utf8, AcceptsWellFormedTextAndRejectsEveryMalformedSequence) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("plain ASCII\n"));
  EXPECT_TRUE(isValidUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"));
  for (const std::string bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                "\xF8\x88\x80\x80\x80", "\xE2\x82", "a\xFF" "b"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << ::testing::PrintToString(bad);
  }
}

TEST(Utf8, EscapesEachStrayByteAndKeepsEveryWellFormedSequence) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"R\xE9sum\xE9s", "R\\xE9sum\\xE9s"},
      {"\xFF", "\\xFF"},
      // A cut sequence and a surrogate are stray bytes each; the well-formed "\xC3\xA9" beside them stays.
      {"caf\xC3\xA9 \xE2\x82", "caf\xC3\xA9 \\xE2\\x82"},
      {"\xED\xA0\x80!", "\\xED\\xA0\\x80!"},
      {"plain \\x41 stays", "plain \\x41 stays"},
  };
  for (const auto& [text, shown] : cases) {
    const std::string escaped = escapingInvalidUtf8(text);
    EXPECT_EQ(escaped, shown) << ::testing::PrintToString(text);
    // The escaped result is checked to be valid UTF-8 for every case.
    EXPECT_TRUE(isValidUtf8(escaped));
  }
}

}  // namespace
}  // namespace morvantide

/*
 * Pins the strict number parsing and the text repair helpers: a number must fill the whole field,
 * and escapes and invalid UTF-8 become readable text.
 */
#include "services/parsers/text_fields.h"

#include <gtest/gtest.h>

namespace morvantide::services {
namespace {

using namespace std::string_literals;

TEST(TextFields, NumbersAreWholeTextsWithAtMostOneSign) {
  EXPECT_EQ(text::parseInt64("+42"), 42);
  EXPECT_EQ(text::parseInt64("-42"), -42);
  // Surrounding blanks, a hex prefix and one past INT64_MAX are refused, not trimmed or clamped.
  for (const char* bad : {"", "+", "-", "+-1", "--1", " 1", "1 ", "0x10", "9223372036854775808"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(text::parseInt64(bad));
  }
  EXPECT_EQ(text::parseUInt64("18446744073709551615"), UINT64_MAX);
  // A minus sign is refused for unsigned values, even on zero.
  EXPECT_FALSE(text::parseUInt64("-0"));
  EXPECT_EQ(text::parseDouble("+3.5"), 3.5);
  // A value that overflows to infinity, like 1e999, counts as not finite.
  for (const char* notFinite : {"nan", "inf", "-inf", "1e999"}) {
    SCOPED_TRACE(notFinite);
    EXPECT_FALSE(text::parseDouble(notFinite));
  }
}

TEST(TextFields, EscapesAndInvalidBytesAreTurnedIntoText) {
  EXPECT_EQ(text::decodingHexEscapes("a\\x20b\\x5C"), "a b\\");
  // Escapes cut short or not hexadecimal stay as they are.
  EXPECT_EQ(text::decodingHexEscapes("end\\x2"), "end\\x2");
  EXPECT_EQ(text::decodingHexEscapes("\\xg0\\x"), "\\xg0\\x");
  EXPECT_EQ(text::replacingInvalidUtf8("caf\xc3\xa9"), "caf\xc3\xa9");
  // Each bad byte of a truncated or overlong sequence gets its own U+FFFD, so the stub e2 82 gives
  // two replacements.
  EXPECT_EQ(text::replacingInvalidUtf8("a\xff" "b\xe2\x82" "c\xc0\xaf"),
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(text::replacingInvalidUtf8("\0\x80"s), "\0\xEF\xBF\xBD"s);
}

}  // namespace
}  // namespace morvantide::services

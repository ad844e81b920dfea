/*
 * Checks that base64 round-trips the empty string, text with non-ASCII bytes, a two-byte input
 * that needs padding, and all 256 byte values. It also checks that decoding accepts input without
 * its trailing padding and returns no value for a character outside the alphabet.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace morvantide {
namespace {

TEST(Base64, RoundTripsEveryByteAndRejectsForeignCharacters) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  for (const auto& bytes : {std::string(), std::string("R\xE9sum\xE9s"), std::string("ab"), every}) {
    EXPECT_EQ(fromBase64(toBase64(bytes)), bytes);
  }
  EXPECT_EQ(toBase64("R\xE9sum\xE9s"), "UulzdW3pcw==");
  EXPECT_EQ(fromBase64("UulzdW3pcw"), "R\xE9sum\xE9s");
  EXPECT_EQ(fromBase64("Uul*"), std::nullopt);
}

}  // namespace
}  // namespace morvantide

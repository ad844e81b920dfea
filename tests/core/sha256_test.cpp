/*
 * Checks the SHA-256 hasher against known digests for three messages, both in one call and when
 * fed in five-byte pieces. A single hasher is reused for every message, so digestOf and begin must
 * each start from a fresh state.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string_view>

namespace morvantide {
namespace {

// The text's characters are viewed as bytes without copying.
std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text)); }

TEST(Sha256, GivesTheStandardDigestsWholeOrPieceByPieceAndAgainForTheNextMessage) {
  const struct {
    std::string_view message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  Sha256 hasher;  // one object for every message
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.message));
    // digestOf and end return optionals, which are dereferenced as present.
    EXPECT_EQ(Sha256::hex(*hasher.digestOf(bytesOf(c.message))), c.digest);
    hasher.begin();
    // The last piece may be shorter than five bytes. For the empty message the loop adds nothing,
    // so only begin and end run.
    for (std::size_t at = 0; at < c.message.size(); at += 5) hasher.add(bytesOf(c.message.substr(at, 5)));
    EXPECT_EQ(Sha256::hex(*hasher.end()), c.digest);
  }
}

}  // namespace
}  // namespace morvantide

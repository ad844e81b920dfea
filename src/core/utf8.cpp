/*
 * Checks and repairs UTF-8. sequenceLength decodes one sequence and returns 0 for anything
 * ill-formed; isValidUtf8 walks the text with it; escapingInvalidUtf8 copies the good sequences
 * and escapes the bad bytes one at a time.
 */
#include "core/utf8.h"

#include <cstddef>
#include <cstdint>

namespace morvantide {
namespace {

// The length of the well-formed sequence that starts at `i`, or 0 when none does.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char lead = bytes[i];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is ill-formed.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[i + k] & 0x3F);
  }
  // Overlong forms fail the minimum: 0xC0 0x80 decodes to 0, which is below 0x80. The bytes 0xED
  // 0xA0 0x80 decode to U+D800, a surrogate, and are rejected too.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string escapingInvalidUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = sequenceLength(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    // Only the byte at i is escaped, and the next byte is tried as a fresh start, so "\xE9s" keeps
    // its "s".
    const auto byte = static_cast<unsigned char>(text[i++]);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

}  // namespace morvantide

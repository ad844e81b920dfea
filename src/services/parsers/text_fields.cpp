/*
 * Splits, trims and filters text, parses whole numbers strictly, repairs UTF-8 and decodes hex
 * escapes. The views that lines, fields and trim return point into their input, so that text must
 * outlive them. Every numeric parser goes through parseWhole, which demands that the entire text
 * is one number.
 */
#include "services/parsers/text_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/utf8.h"

namespace morvantide::services::text {
namespace {

// std::from_chars takes no leading "+", so it is dropped here, and "+-5" is refused so that two
// signs never pass. The text must be used up: for "12x" the end stops at "x" and the result is
// none, and empty text is none too.
template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Returns -1 for anything but a hex digit, and decodingHexEscapes tests for that.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string_view> lines(std::string_view text) { return fields(text, "\n"); }

std::vector<std::string_view> fields(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = line.find_first_of(separators, start);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    if (stop > start) out.push_back(line.substr(start, stop - start));
    // Skips the separator. Where separators follow one another, stop equals start, so "a  b" split
    // at " " gives "a" and "b" only.
    start = stop + 1;
  }
  return out;
}

std::string_view trim(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

std::string removingAll(std::string_view text, std::string_view part) {
  std::string out;
  std::size_t start = 0;
  // An empty part is checked first because it would be found at every position and the loop would
  // never end.
  for (std::size_t found; !part.empty() && (found = text.find(part, start)) != std::string_view::npos;) {
    out.append(text.substr(start, found - start));
    start = found + part.size();
  }
  out.append(text.substr(start));
  return out;
}

std::optional<std::int64_t> parseInt64(std::string_view text) { return parseWhole<std::int64_t>(text); }
std::optional<std::int32_t> parseInt32(std::string_view text) { return parseWhole<std::int32_t>(text); }

std::optional<std::uint64_t> parseUInt64(std::string_view text) {
  if (!text.empty() && text.front() == '-') return std::nullopt;
  return parseWhole<std::uint64_t>(text);
}

std::optional<double> parseDouble(std::string_view text) {
  // A number that is not finite would make sorting by it meaningless.
  auto value = parseWhole<double>(text);
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string replacingInvalidUtf8(std::string_view text) {
  // Text that is already valid is copied whole, without the byte-by-byte search below.
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The longest well-formed sequence that starts here, else one replaced byte.
    std::size_t taken = 0;
    // The shortest valid length wins. For "\xC3\xA9" one byte is invalid and two are valid, so two
    // bytes are taken; "\xFF\xFE" gives two replacements.
    for (std::size_t length = 1; length <= 4 && i + length <= text.size(); ++length) {
      if (isValidUtf8(text.substr(i, length))) {
        taken = length;
        break;
      }
    }
    if (taken == 0) {
      out.append("\xEF\xBF\xBD");
      ++i;
    } else {
      out.append(text.substr(i, taken));
      i += taken;
    }
  }
  return out;
}

std::string decodingHexEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The check i + 3 < size makes sure both digits exist, so a trailing "\x4" stays literal;
    // "\x41" gives 4*16+1, that is 65.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
        hexDigit(text[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3])));
      // Together with the loop's ++i, this moves past all four characters of the escape.
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace morvantide::services::text

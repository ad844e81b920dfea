#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small text operations that every reader of tool output and kernel files shares. Views point
// into the text they were cut from.
namespace morvantide::services::text {

// The lines of `text` split at line feeds, empty pieces dropped.
std::vector<std::string_view> lines(std::string_view text);
// The pieces of `line` between `separators`, empty pieces dropped (runs of separators separate
// like one).
std::vector<std::string_view> fields(std::string_view line, std::string_view separators = " ");
// `text` without any of `characters` at either end.
std::string_view trim(std::string_view text, std::string_view characters = " \t");
// `text` with every occurrence of `part` removed.
std::string removingAll(std::string_view text, std::string_view part);

// The whole text as a base-10 integer with at most one leading "+" or "-"; none when anything
// else is in it or the value does not fit.
std::optional<std::int64_t> parseInt64(std::string_view text);
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::uint64_t> parseUInt64(std::string_view text);
// The whole text as a finite decimal number in the C locale's notation (one leading sign allowed).
std::optional<double> parseDouble(std::string_view text);

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string replacingInvalidUtf8(std::string_view text);
// `text` with every "\xHH" escape (two hex digits) turned into its byte; the tools print bytes
// that are not printable this way.
std::string decodingHexEscapes(std::string_view text);

}  // namespace morvantide::services::text

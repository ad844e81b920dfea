#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace morvantide {

// The cases of an enumeration in declaration order; each enumeration with a table of cases
// specializes these next to its definition.
template <typename E>
std::span<const E> allCases();

// The case whose raw value is exactly `raw`, or none.
template <typename E>
std::optional<E> fromRawValue(std::string_view raw);

// The case among `cases` whose raw value, as `rawValue` gives it, is exactly `raw`; the body of
// each enumeration's fromRawValue.
template <typename E, typename RawValue>
std::optional<E> caseWithRawValue(std::span<const E> cases, std::string_view raw, RawValue rawValue) {
  for (const auto value : cases) {
    if (rawValue(value) == raw) return value;
  }
  return std::nullopt;
}

}  // namespace morvantide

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

}  // namespace morvantide

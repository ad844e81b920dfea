#pragma once

#include <cstdint>
#include <limits>
#include <utility>

namespace morvantide {

// a + b, held at the ends of the signed 64-bit range instead of overflowing: a byte total that
// cannot be represented shows as the largest (or smallest) count, never as a wrapped one.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

// The saturating sum of `bytes(element)` over `elements`; 0 when there are none.
template <typename Range, typename Bytes>
constexpr std::int64_t saturatingSum(const Range& elements, Bytes bytes) {
  std::int64_t total = 0;
  for (const auto& element : elements) total = saturatingAdd(total, bytes(element));
  return total;
}

}  // namespace morvantide

/*
 * Writes signed byte counts as text: it divides by 1000 or 1024 until the value fits a unit,
 * rounds to that unit's decimals and drops trailing zeros.
 */
#include "core/byte_count_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace morvantide {
namespace {

struct Unit {
  std::string_view name;
  int decimals;
};

constexpr std::array<Unit, 7> kUnits{{{"bytes", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// Only text with a decimal point is trimmed, so "100" keeps its zeros while "1.50" becomes "1.5"
// and "2.00" becomes "2".
std::string withoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The count in units of `base` bytes.
std::string formatInUnits(std::int64_t bytes, double base) {
  // Nothing is "0 bytes", as the desktop's file managers say it.
  if (bytes == 0) return "0 bytes";
  if (bytes == 1 || bytes == -1) return bytes < 0 ? "-1 byte" : "1 byte";
  const std::string sign = bytes < 0 ? "-" : "";
  const double magnitude = std::fabs(static_cast<double>(bytes));
  std::size_t unit = 0;
  double value = magnitude;
  // Stops at EB, the last unit, whatever the size; the sign is set aside so that negative counts
  // scale like positive ones.
  while (unit + 1 < kUnits.size() && value >= base) {
    value /= base;
    ++unit;
  }
  // Rounding can reach the next unit (999,999 bytes is "1 MB", not "1000 KB").
  const double scale = std::pow(10.0, kUnits[unit].decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded >= base && unit + 1 < kUnits.size()) {
    ++unit;
    // Example with base 1000: 999,999 bytes are 999.999 KB, which rounds to 1000. In MB that is
    // round(9.99999) / 10 = 1, written "1 MB".
    rounded = std::round(value / base * std::pow(10.0, kUnits[unit].decimals)) / std::pow(10.0, kUnits[unit].decimals);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", kUnits[unit].decimals, rounded);
  return sign + withoutTrailingZeros(text) + " " + std::string(kUnits[unit].name);
}

}  // namespace

std::string formatByteCount(std::int64_t bytes) { return formatInUnits(bytes, 1000.0); }

std::string formatMemoryByteCount(std::int64_t bytes) { return formatInUnits(bytes, 1024.0); }

}  // namespace morvantide

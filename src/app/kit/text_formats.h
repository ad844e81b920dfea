#pragma once

#include <QLocale>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf8.h"

namespace morvantide::app {

// A text of the engines and tables as Qt's string. A byte that is no UTF-8 (a file name from an
// old Latin-1 archive) reads "\xE9", so that the name shows and stays apart from its look-alikes.
inline QString toQString(std::string_view text) {
  if (isValidUtf8(text)) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const std::string readable = escapingInvalidUtf8(text);
  return QString::fromUtf8(readable.data(), static_cast<qsizetype>(readable.size()));
}

// A fraction as a whole number of percent: times 100, truncated toward zero (0.736 -> 73,
// 1.2 -> 120). A fraction that is not a number counts as 0, and one whose hundredfold lies
// beyond the 64-bit range is held at the range's end, since converting it would be undefined.
std::int64_t percentNumber(double fraction);
// percentNumber followed directly by "%": 0.736 -> "73%".
QString percentText(double fraction);

// countText (core/count_text.h) as Qt's string: "1 item", "2 items".
QString countText(std::int64_t count, std::string_view singular, std::string_view plural);
// How many entries a move left where they were because they changed since their list was made,
// in the words of the junk screens: "Skipped 2 items (changed since the scan)".
QString changedSinceScanText(std::size_t count);

using SystemTime = std::chrono::system_clock::time_point;

// A date with its abbreviated month and the time without seconds, in the locale's order and the
// local time zone: "Jan 5, 2025, 3:42 PM" in American English.
QString abbreviatedDateTimeText(SystemTime time, const QLocale& locale = QLocale());
// The time of day in hours and minutes, in the locale's order and separators: "3:42 PM", "15:42".
QString shortTimeText(SystemTime time, const QLocale& locale = QLocale());
// The date in the locale's numeric style, no time: "1/5/25".
QString numericDateText(SystemTime time, const QLocale& locale = QLocale());

}  // namespace morvantide::app

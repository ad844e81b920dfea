/*
 * Writes and reads the info file that records where a trashed entry came from and when it was
 * deleted. trashInfoContents builds the "[Trash Info]" group with a percent-encoded Path and a
 * DeletionDate. parseTrashInfo reads the text line by line, keeps only keys inside that group,
 * takes the first of each key, and decodes the Path with percentDecoded and the date with
 * parseLocalDate. Any byte string that percentEncoded gives back decodes to the bytes it was made
 * from.
 */
#include "platform/freedesktop/trash_info.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace morvantide::platform {
namespace {

std::string_view trimmed(std::string_view text) {
  // Stripping "\r" as well lets lines ending in CRLF parse.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  const char* begin = text.data() + at;
  for (std::size_t i = 0; i < digits; ++i) {
    // from_chars for int would accept a leading '-', so "-1" in a two-digit slot would pass
    // without this digit check.
    if (begin[i] < '0' || begin[i] > '9') return false;
  }
  return std::from_chars(begin, begin + digits, out).ec == std::errc{};
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year and 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must lie in 1..12, which parseLocalDate checks before calling here.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY-MM-DDThh:mm:ss" as local calendar time; none for anything else.
std::optional<std::tm> parseLocalDate(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readNumber(text, 0, 4, year) || !readNumber(text, 5, 2, month) || !readNumber(text, 8, 2, day) ||
      !readNumber(text, 11, 2, hour) || !readNumber(text, 14, 2, minute) || !readNumber(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month range is tested before daysInMonth so that it never indexes out of bounds.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  // std::tm counts years from 1900 and months from zero.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A decoded Path value; none when malformed or when it holds a NUL byte, which would end the
// path early wherever it is used.
std::optional<std::string> decodedPath(std::string_view value) {
  auto path = percentDecoded(value);
  if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // A blank (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two characters after it, so a trailing "%" or "%4" makes the whole value
    // malformed.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%20" gives 2*16 + 0 = 32, a blank.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string trashInfoContents(std::string_view path, const std::tm& deletedAt) {
  char date[80];
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", deletedAt.tm_year + 1900, deletedAt.tm_mon + 1,
                deletedAt.tm_mday, deletedAt.tm_hour, deletedAt.tm_min, deletedAt.tm_sec);
  // A path "/tmp/a b" is written as "Path=/tmp/a%20b".
  return "[Trash Info]\nPath=" + percentEncoded(path) + "\nDeletionDate=" + date + "\n";
}

TrashInfo parseTrashInfo(std::string_view contents) {
  TrashInfo info;
  bool inTrashInfo = false;
  // The first of each key counts, as in a desktop entry.
  bool seenPath = false;
  bool seenDate = false;
  while (!contents.empty()) {
    const auto end = contents.find('\n');
    const std::string_view line = trimmed(contents.substr(0, end));
    contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header turns reading off until "[Trash Info]" shows again.
      inTrashInfo = line == "[Trash Info]";
      continue;
    }
    const auto equals = line.find('=');
    // Lines outside the group, and lines without '=', are skipped.
    if (!inTrashInfo || equals == std::string_view::npos) continue;
    const auto key = trimmed(line.substr(0, equals));
    const auto value = trimmed(line.substr(equals + 1));
    // std::exchange returns the old flag, so a first Path that fails to decode still blocks any
    // later Path.
    if (key == "Path" && !std::exchange(seenPath, true)) info.path = decodedPath(value);
    if (key == "DeletionDate" && !std::exchange(seenDate, true)) info.deletionDate = parseLocalDate(value);
  }
  return info;
}

}  // namespace morvantide::platform

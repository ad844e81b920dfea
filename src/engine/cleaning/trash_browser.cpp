#include "engine/cleaning/trash_browser.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

#include "core/saturating_sum.h"
#include "core/text_order.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "platform/tree_walker.h"

namespace morvantide::engine {
namespace {

// Info files are a few lines; anything far larger is not one of ours to parse.
constexpr std::int64_t kMaxInfoFileBytes = 64 * 1024;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  const char* begin = text.data() + at;
  for (std::size_t i = 0; i < digits; ++i) {
    if (begin[i] < '0' || begin[i] > '9') return false;
  }
  return std::from_chars(begin, begin + digits, out).ec == std::errc{};
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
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
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

// The DeletionDate value of the [Trash Info] group of an info file.
std::optional<std::tm> deletionDateIn(std::string_view contents) {
  bool inTrashInfo = false;
  while (!contents.empty()) {
    const auto end = contents.find('\n');
    const std::string_view line = trimmed(contents.substr(0, end));
    contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inTrashInfo = line == "[Trash Info]";
      continue;
    }
    const auto equals = line.find('=');
    if (!inTrashInfo || equals == std::string_view::npos) continue;
    if (trimmed(line.substr(0, equals)) == "DeletionDate") return parseLocalDate(trimmed(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace

std::string TrashBrowser::TrashedItem::name() const { return platform::lastComponent(url); }

TrashBrowser::TrashBrowser(const platform::FileSystem& fs, const platform::Environment& env) : fs_(fs), env_(env) {}

std::filesystem::path TrashBrowser::filesFolder() const {
  return platform::standardPath(platform::homeTrashDirectory(env_) / "files");
}

std::filesystem::path TrashBrowser::infoFile(const std::string& name) const {
  return platform::standardPath(platform::homeTrashDirectory(env_) / "info") / (name + ".trashinfo");
}

std::optional<platform::SystemTime> TrashBrowser::deletionDate(const std::string& name) const {
  const auto file = infoFile(name);
  auto status = fs_.status(file, platform::FollowLinks::no);
  if (!status || status->type != platform::FileType::regular || status->size > kMaxInfoFileBytes) return std::nullopt;
  auto contents = fs_.readFile(file);
  if (!contents) return std::nullopt;
  auto local = deletionDateIn(*contents);
  if (!local) return std::nullopt;
  return env_.fromLocalTime(*local);
}

std::vector<TrashBrowser::TrashedItem> TrashBrowser::listLocked() const {
  const auto files = filesFolder();
  auto children = fs_.list(files);
  if (!children) return {};
  std::vector<TrashedItem> items;
  for (const auto& child : *children) {
    if (platform::isHiddenName(child.name)) continue;
    const auto path = files / child.name;
    std::int64_t size = 0;
    if (auto status = fs_.status(path, platform::FollowLinks::no)) {
      size = status->type == platform::FileType::directory ? platform::allocatedTreeSize(fs_, path).bytes
                                                           : status->size;
    }
    items.emplace_back(path, size, deletionDate(child.name));
  }
  std::stable_sort(items.begin(), items.end(), [order = NameOrder(env_.collationLocale())](
                                                   const TrashedItem& a, const TrashedItem& b) {
    return order(a.name(), b.name());
  });
  return items;
}

std::vector<TrashBrowser::TrashedItem> TrashBrowser::items() {
  std::lock_guard lock(mutex_);
  return listLocked();
}

TrashBrowser::AgingSummary TrashBrowser::agingSummary(int olderThanDays) {
  std::lock_guard lock(mutex_);
  // Calendar days back in local time, so a change to or from summer time moves nothing.
  std::tm local = env_.toLocalTime(env_.now());
  local.tm_mday -= olderThanDays;
  const auto cutoff = env_.fromLocalTime(local);
  AgingSummary summary;
  for (const auto& item : listLocked()) {
    if (!item.dateTrashed || !(*item.dateTrashed < cutoff)) continue;
    ++summary.count;
    summary.totalBytes = saturatingAdd(summary.totalBytes, item.sizeBytes);
  }
  return summary;
}

std::optional<std::filesystem::path> TrashBrowser::topLevelEntry(const TrashedItem& item) const {
  const auto path = platform::standardPath(item.url);
  const auto files = filesFolder();
  // Only an entry directly in files/: a deeper path could lead through a link in the Trash to
  // anywhere, and files/ itself would be the whole Trash.
  if (!platform::isStrictlyInside(path, files) || path.parent_path() != files) return std::nullopt;
  return path;
}

bool TrashBrowser::restoreToDesktop(const TrashedItem& item) {
  std::lock_guard lock(mutex_);
  const auto source = topLevelEntry(item);
  if (!source) return false;
  const std::string name = platform::lastComponent(*source);
  // A no-replace move: an entry of the same name on the Desktop makes the restore fail.
  if (!fs_.moveNoReplace(*source, env_.homeDirectory() / "Desktop" / name)) return false;
  (void)fs_.removeEntry(infoFile(name));
  return true;
}

bool TrashBrowser::deleteForever(const TrashedItem& item) {
  std::lock_guard lock(mutex_);
  const auto path = topLevelEntry(item);
  if (!path || !fs_.removeTree(*path)) return false;
  (void)fs_.removeEntry(infoFile(platform::lastComponent(*path)));
  return true;
}

}  // namespace morvantide::engine

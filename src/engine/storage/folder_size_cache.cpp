#include "engine/storage/folder_size_cache.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/base64.h"
#include "core/utf8.h"
#include "platform/defaults_keys.h"
#include "platform/paths.h"

namespace morvantide::engine {
namespace {

using json = nlohmann::json;
// The written document keeps its members in the order of the entry's fields; reading takes any order.
using ordered_json = nlohmann::ordered_json;
using platform::SystemTime;

// 2001-01-01 00:00:00 UTC, the reference date of the stored times.
constexpr std::chrono::seconds kReferenceDate{978'307'200};
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// The stored times this cache accepts: about 253 years either side of the reference date. Every
// time the clock can hold lies inside (nanoseconds since 1970 reach some 292 years either way);
// a hand-edited number outside, or one that is not finite, makes the document undecodable instead
// of overflowing the conversion.
constexpr double kMaxStoredSeconds = 8e9;
static_assert(std::chrono::duration_cast<std::chrono::seconds>(SystemTime::duration::max()).count() >
              static_cast<std::int64_t>(kMaxStoredSeconds) + kReferenceDate.count() + 1);
static_assert(std::chrono::duration_cast<std::chrono::seconds>(SystemTime::duration::min()).count() <
              -static_cast<std::int64_t>(kMaxStoredSeconds) + kReferenceDate.count() - 1);

// The stored time in `value`, or none when it is no number or lies outside the accepted range.
std::optional<SystemTime> storedTime(const json& value) {
  if (!value.is_number()) return std::nullopt;
  const double seconds = value.get<double>();
  if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxStoredSeconds) return std::nullopt;
  return FolderSizeCache::fromReferenceSeconds(seconds);
}

std::string standardKey(const std::filesystem::path& url) { return platform::standardPath(url).string(); }

// The time as the stored document can hold it. A double keeps about 0.1 µs at today's dates, so a
// nanosecond modification date changes on its way through the document: comparisons with stored
// dates are made at this precision, or no lookup would ever hit.
SystemTime asStored(SystemTime time) {
  return FolderSizeCache::fromReferenceSeconds(FolderSizeCache::referenceSeconds(time));
}

}  // namespace

FolderSizeCache::FolderSizeCache(platform::DefaultsStore& defaults, const platform::FileSystem& fs,
                                 const platform::Environment& env)
    : defaults_(defaults), fs_(fs), env_(env) {}

double FolderSizeCache::referenceSeconds(SystemTime time) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch() - kReferenceDate).count();
  // Whole seconds and the fraction apart, so the fraction is not lost in one large product.
  std::int64_t whole = ns / kNanosPerSecond;
  std::int64_t fraction = ns % kNanosPerSecond;
  if (fraction < 0) {
    fraction += kNanosPerSecond;
    whole -= 1;
  }
  return static_cast<double>(whole) + static_cast<double>(fraction) / static_cast<double>(kNanosPerSecond);
}

SystemTime FolderSizeCache::fromReferenceSeconds(double seconds) {
  const double whole = std::floor(seconds);
  auto fraction = static_cast<std::int64_t>(std::llround((seconds - whole) * static_cast<double>(kNanosPerSecond)));
  auto wholeSeconds = static_cast<std::int64_t>(whole);
  if (fraction >= kNanosPerSecond) {
    fraction -= kNanosPerSecond;
    wholeSeconds += 1;
  }
  const auto sinceEpoch = kReferenceDate + std::chrono::seconds(wholeSeconds) + std::chrono::nanoseconds(fraction);
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(sinceEpoch));
}

std::string FolderSizeCache::encode(const std::map<std::string, Entry>& entries) {
  ordered_json array = ordered_json::array();
  for (const auto& [key, entry] : entries) {
    // JSON holds only UTF-8: a path that is not (a folder from an old Latin-1 archive) is written
    // readable, with its exact bytes in Base64 beside it, which is what a lookup compares.
    ordered_json object{{"path", escapingInvalidUtf8(entry.path)}};
    if (!isValidUtf8(entry.path)) object["pathBytes"] = toBase64(entry.path);
    object["sizeBytes"] = entry.sizeBytes;
    if (entry.directoryModificationDate) {
      object["directoryModificationDate"] = referenceSeconds(*entry.directoryModificationDate);
    }
    object["scannedAt"] = referenceSeconds(entry.scannedAt);
    array.push_back(std::move(object));
  }
  return array.dump();
}

std::optional<std::map<std::string, FolderSizeCache::Entry>> FolderSizeCache::decode(std::string_view document) {
  const json array = json::parse(document, nullptr, /*allow_exceptions=*/false);
  if (array.is_discarded() || !array.is_array()) return std::nullopt;
  std::map<std::string, Entry> entries;
  for (const auto& object : array) {
    if (!object.is_object()) return std::nullopt;
    const auto path = object.find("path");
    const auto size = object.find("sizeBytes");
    const auto scanned = object.find("scannedAt");
    if (path == object.end() || !path->is_string()) return std::nullopt;
    if (size == object.end() || !size->is_number_integer()) return std::nullopt;
    if (size->is_number_unsigned() && size->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
      return std::nullopt;
    }
    if (scanned == object.end()) return std::nullopt;
    const auto scannedAt = storedTime(*scanned);
    if (!scannedAt) return std::nullopt;
    Entry entry;
    entry.path = path->get<std::string>();
    if (const auto bytes = object.find("pathBytes"); bytes != object.end()) {
      const auto exact = bytes->is_string() ? fromBase64(bytes->get<std::string>()) : std::nullopt;
      if (!exact) return std::nullopt;
      entry.path = *exact;
    }
    entry.sizeBytes = size->get<std::int64_t>();
    entry.scannedAt = *scannedAt;
    if (const auto date = object.find("directoryModificationDate"); date != object.end() && !date->is_null()) {
      entry.directoryModificationDate = storedTime(*date);
      if (!entry.directoryModificationDate) return std::nullopt;
    }
    // A hand-edited document may name one path twice; the later entry wins.
    entries.insert_or_assign(entry.path, std::move(entry));
  }
  return entries;
}

namespace {

std::map<std::string, FolderSizeCache::Entry> entriesIn(const std::optional<platform::DefaultsValue>& stored) {
  if (!stored || !std::holds_alternative<platform::Bytes>(*stored)) return {};
  const auto& bytes = std::get<platform::Bytes>(*stored);
  const std::string_view document(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return FolderSizeCache::decode(document).value_or(std::map<std::string, FolderSizeCache::Entry>{});
}

}  // namespace

std::map<std::string, FolderSizeCache::Entry> FolderSizeCache::read() const {
  return entriesIn(defaults_.object(platform::defaults_keys::folderSizeCacheEntries));
}

void FolderSizeCache::change(const std::function<void(std::map<std::string, Entry>&)>& edit) {
  // One read-modify-write step of the defaults store: caches on one store never drop each
  // other's entries, and nothing is locked here while the store writes or tells its observers.
  // A failed write keeps the value for this run; a lost entry only costs a later measurement.
  (void)defaults_.update(platform::defaults_keys::folderSizeCacheEntries,
                         [&edit](const std::optional<platform::DefaultsValue>& stored) {
                           auto entries = entriesIn(stored);
                           edit(entries);
                           const std::string document = encode(entries);
                           return platform::DefaultsValue(platform::Bytes(document.begin(), document.end()));
                         });
}

std::optional<SystemTime> FolderSizeCache::directoryModificationDate(const std::filesystem::path& url) const {
  auto status = fs_.status(url, platform::FollowLinks::no);
  if (!status) return std::nullopt;
  return status->modified;
}

std::map<std::string, FolderSizeCache::Entry> FolderSizeCache::entries() const { return read(); }

std::optional<std::int64_t> FolderSizeCache::cachedSize(const std::filesystem::path& url,
                                                        std::chrono::duration<double> maxAge) const {
  const auto entries = read();
  const auto found = entries.find(standardKey(url));
  if (found == entries.end()) return std::nullopt;
  const Entry& entry = found->second;
  // A measurement from the future has a negative age and counts as young.
  const std::chrono::duration<double> age = env_.now() - entry.scannedAt;
  if (!(age < maxAge)) return std::nullopt;
  auto current = directoryModificationDate(url);
  if (current) current = asStored(*current);
  if (current != entry.directoryModificationDate) return std::nullopt;
  return entry.sizeBytes;
}

void FolderSizeCache::store(const std::filesystem::path& url, std::int64_t sizeBytes) { store({{url, sizeBytes}}); }

void FolderSizeCache::store(const std::vector<std::pair<std::filesystem::path, std::int64_t>>& measured) {
  if (measured.empty()) return;
  std::vector<Entry> fresh;
  for (const auto& [url, sizeBytes] : measured) {
    Entry& entry = fresh.emplace_back();
    entry.path = standardKey(url);
    entry.sizeBytes = sizeBytes;
    entry.directoryModificationDate = directoryModificationDate(url);
    entry.scannedAt = env_.now();
  }
  change([&fresh](std::map<std::string, Entry>& entries) {
    for (const auto& entry : fresh) entries.insert_or_assign(entry.path, entry);
  });
}

void FolderSizeCache::invalidate(const std::string& path) {
  change([&path](std::map<std::string, Entry>& entries) { entries.erase(path); });
}

}  // namespace morvantide::engine

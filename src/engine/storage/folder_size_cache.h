#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "platform/defaults_store.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// Remembers the measured size of a folder together with the folder's own modification date and
// the time of the measurement, so that a folder measured within the last hour is not walked
// again while nothing directly inside it has changed. The cache is one JSON array kept as bytes
// under "folderSizeCache.entries" in the defaults store; every operation reads it afresh and
// every change writes it back whole, in one step of the defaults store (DefaultsStore::update):
// caches on one store never lose each other's entries, and the cache holds no lock of its own,
// so an observer of the store may use it while it stores.
class FolderSizeCache {
 public:
  struct Entry {
    std::string path;                                           // standard path; the key
    std::int64_t sizeBytes = 0;
    std::optional<platform::SystemTime> directoryModificationDate;  // absent when unreadable
    platform::SystemTime scannedAt{};

    bool operator==(const Entry&) const = default;
  };

  static constexpr std::chrono::duration<double> defaultMaxAge{3'600.0};

  FolderSizeCache(platform::DefaultsStore& defaults, const platform::FileSystem& fs, const platform::Environment& env);

  // The cached size of the folder at `url`: none when there is no entry, when the entry is
  // `maxAge` or older, or when the folder's modification date is no longer the stored one.
  std::optional<std::int64_t> cachedSize(const std::filesystem::path& url,
                                         std::chrono::duration<double> maxAge = defaultMaxAge) const;
  // Records a fresh measurement of the folder at `url`, replacing any entry for its standard path.
  void store(const std::filesystem::path& url, std::int64_t sizeBytes);
  // Records fresh measurements of several folders (url and size) as store() does, in one write.
  void store(const std::vector<std::pair<std::filesystem::path, std::int64_t>>& measured);
  // Removes the entry whose key is exactly `path` (not made standard again) and writes back.
  void invalidate(const std::string& path);

  // Every stored entry, keyed by path; an undecodable document reads as empty.
  std::map<std::string, Entry> entries() const;

  // The stored form of a point in time: seconds since 2001-01-01 00:00:00 UTC.
  static double referenceSeconds(platform::SystemTime time);
  static platform::SystemTime fromReferenceSeconds(double seconds);
  // The stored document for a set of entries (compact JSON array, members in the order of the
  // fields; a path that is not UTF-8 also as "pathBytes", its bytes in Base64), and back; none
  // when the document is malformed or holds a time that is not finite or lies more than 8e9 s
  // (about 253 years) from the reference date.
  static std::string encode(const std::map<std::string, Entry>& entries);
  static std::optional<std::map<std::string, Entry>> decode(std::string_view document);

 private:
  std::map<std::string, Entry> read() const;
  // Applies `edit` to the stored entries and writes them back, as one step of the store.
  void change(const std::function<void(std::map<std::string, Entry>&)>& edit);
  std::optional<platform::SystemTime> directoryModificationDate(const std::filesystem::path& url) const;

  platform::DefaultsStore& defaults_;
  const platform::FileSystem& fs_;
  const platform::Environment& env_;
};

}  // namespace morvantide::engine

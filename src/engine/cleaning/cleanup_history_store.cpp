#include "engine/cleaning/cleanup_history_store.h"

#include <charconv>

namespace morvantide::engine {
namespace {

using platform::SqlBlob;
using platform::SqlValue;

const platform::StoreSchema& schema() {
  static const platform::StoreSchema kSchema{
      1,
      {"CREATE TABLE IF NOT EXISTS cleanup_history ("
       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
       " date INTEGER NOT NULL,"        // nanoseconds since 1970-01-01 UTC
       " source TEXT NOT NULL,"
       " itemNames BLOB NOT NULL,"      // netstrings, so that any file name survives byte for byte
       " totalBytes INTEGER NOT NULL)"},
  };
  return kSchema;
}

// "5:a.txt,3:b c," for {"a.txt", "b c"}.
SqlBlob encodeNames(const std::vector<std::string>& names) {
  SqlBlob out;
  for (const auto& name : names) {
    const std::string length = std::to_string(name.size());
    out.insert(out.end(), length.begin(), length.end());
    out.push_back(':');
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(',');
  }
  return out;
}

// The names of a netstring list; decoding stops at the first malformed one.
std::vector<std::string> decodeNames(const SqlBlob& blob) {
  std::vector<std::string> names;
  const char* at = reinterpret_cast<const char*>(blob.data());
  const char* const end = at + blob.size();
  while (at < end) {
    std::size_t length = 0;
    const auto [colon, error] = std::from_chars(at, end, length);
    if (error != std::errc{} || colon == end || *colon != ':') break;
    const char* text = colon + 1;
    if (static_cast<std::size_t>(end - text) <= length || text[length] != ',') break;
    names.emplace_back(text, length);
    at = text + length + 1;
  }
  return names;
}

}  // namespace

CleanupHistoryStore::CleanupHistoryStore(const platform::FileSystem& fs, const platform::Environment& env)
    : env_(env), store_(fs, env, platform::persistentStoreFile(env, "cleanup-history"), schema()) {}

std::optional<std::int64_t> CleanupHistoryStore::record(std::string_view source,
                                                        const std::vector<std::string>& itemNames,
                                                        std::int64_t totalBytes) {
  if (itemNames.empty()) return std::nullopt;
  const SqlValue values[] = {platform::storedTime(env_.now()), std::string(source), encodeNames(itemNames), totalBytes};
  auto rows = store_.store().query(
      "INSERT INTO cleanup_history (date, source, itemNames, totalBytes) VALUES (?1, ?2, ?3, ?4) RETURNING id",
      values);
  if (!rows || rows->size() != 1 || rows->front().empty()) return std::nullopt;
  return platform::integerFromStored(rows->front().front());
}

void CleanupHistoryStore::extend(std::int64_t id, const std::vector<std::string>& itemNames, std::int64_t totalBytes) {
  if (itemNames.empty()) return;
  const SqlValue values[] = {encodeNames(itemNames), totalBytes, id};
  // Netstrings join by concatenation. SQLite joins blobs as text of the same bytes, so the cast
  // makes the column a blob again.
  (void)store_.store().execute(
      "UPDATE cleanup_history SET itemNames = CAST(itemNames || ?1 AS BLOB), totalBytes = ?2 WHERE id = ?3", values);
}

std::vector<CleanupHistoryEntry> CleanupHistoryStore::recentEntries(int limit) const {
  if (limit <= 0) return {};
  const SqlValue values[] = {std::int64_t{limit}};
  // The id breaks ties of equal dates: ids only grow, so the later record comes first.
  auto rows = store_.store().query(
      "SELECT id, date, source, itemNames, totalBytes FROM cleanup_history ORDER BY date DESC, id DESC LIMIT ?1",
      values);
  if (!rows) return {};
  std::vector<CleanupHistoryEntry> entries;
  entries.reserve(rows->size());
  for (const auto& row : *rows) {
    CleanupHistoryEntry entry;
    entry.id = platform::integerFromStored(row[0]);
    entry.date = platform::timeFromStored(row[1]);
    if (const auto* source = std::get_if<std::string>(&row[2])) entry.source = *source;
    if (const auto* names = std::get_if<SqlBlob>(&row[3])) entry.itemNames = decodeNames(*names);
    entry.totalBytes = platform::integerFromStored(row[4]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace morvantide::engine

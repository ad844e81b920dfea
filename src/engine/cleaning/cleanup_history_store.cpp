#include "engine/cleaning/cleanup_history_store.h"

#include <algorithm>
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
       " totalBytes INTEGER NOT NULL)",
       // Beside the entries rather than in them, so that a file written before it was kept still
       // reads as it is: an entry without a row here failed at nothing.
       "CREATE TABLE IF NOT EXISTS cleanup_history_failures ("
       " entry INTEGER NOT NULL,"       // cleanup_history.id
       " name BLOB NOT NULL,"           // the name byte for byte, as in itemNames
       " reason TEXT NOT NULL)"},       // MoveFailureReason's raw value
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
                                                        std::int64_t totalBytes,
                                                        const std::vector<CleanupFailure>& failures) {
  if (itemNames.empty() && failures.empty()) return std::nullopt;
  const SqlValue values[] = {platform::storedTime(env_.now()), std::string(source), encodeNames(itemNames), totalBytes};
  auto rows = store_.store().query(
      "INSERT INTO cleanup_history (date, source, itemNames, totalBytes) VALUES (?1, ?2, ?3, ?4) RETURNING id",
      values);
  if (!rows) noteWrite(rows.error());
  if (!rows || rows->size() != 1 || rows->front().empty()) return std::nullopt;
  const auto id = platform::integerFromStored(rows->front().front());
  addFailures(id, failures);
  return id;
}

void CleanupHistoryStore::extend(std::int64_t id, const std::vector<std::string>& itemNames, std::int64_t totalBytes,
                                 const std::vector<CleanupFailure>& failures) {
  addFailures(id, failures);
  if (itemNames.empty()) return;
  const SqlValue values[] = {encodeNames(itemNames), totalBytes, id};
  // Netstrings join by concatenation. SQLite joins blobs as text of the same bytes, so the cast
  // makes the column a blob again.
  noteWrite(store_.store().execute(
      "UPDATE cleanup_history SET itemNames = CAST(itemNames || ?1 AS BLOB), totalBytes = ?2 WHERE id = ?3", values));
}

void CleanupHistoryStore::addFailures(std::int64_t id, const std::vector<CleanupFailure>& failures) {
  for (const auto& failure : failures) {
    const SqlValue values[] = {id, SqlBlob(failure.name.begin(), failure.name.end()),
                               std::string(rawValue(failure.reason))};
    noteWrite(store_.store().execute("INSERT INTO cleanup_history_failures (entry, name, reason) VALUES (?1, ?2, ?3)",
                                     values));
  }
}

void CleanupHistoryStore::noteWrite(const Status& status) {
  if (status) return;
  std::lock_guard lock(mutex_);
  writeFailure_ = status.error();
}

std::optional<Error> CleanupHistoryStore::notSaved() const {
  {
    std::lock_guard lock(mutex_);
    if (writeFailure_) return writeFailure_;
  }
  return store_.notOnDisk();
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
  if (entries.empty()) return entries;
  // The failures of the entries read, in the order they were added, looked up from the smallest
  // id listed (dates follow the clock, which may have been set back).
  const auto oldest = std::min_element(entries.begin(), entries.end(),
                                       [](const auto& a, const auto& b) { return a.id < b.id; });
  const SqlValue since[] = {oldest->id};
  const auto failures = store_.store().query(
      "SELECT entry, name, reason FROM cleanup_history_failures WHERE entry >= ?1 ORDER BY rowid", since);
  if (!failures) return entries;
  for (const auto& row : *failures) {
    const auto id = platform::integerFromStored(row[0]);
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const auto& entry) { return entry.id == id; });
    const auto* name = std::get_if<SqlBlob>(&row[1]);
    const auto* reason = std::get_if<std::string>(&row[2]);
    if (found == entries.end() || name == nullptr) continue;
    found->failures.push_back({std::string(name->begin(), name->end()),
                               reason ? fromRawValue<MoveFailureReason>(*reason).value_or(MoveFailureReason::other)
                                      : MoveFailureReason::other});
  }
  return entries;
}

}  // namespace morvantide::engine

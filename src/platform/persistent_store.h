#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "core/result.h"

namespace morvantide::platform {

using SqlBlob = std::vector<std::uint8_t>;
// One value bound to a statement or read from a row; NULL is nullptr.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, SqlBlob>;
using SqlRow = std::vector<SqlValue>;

// The tables a store needs and the version of their layout.
struct StoreSchema {
  // Kept in the file; a file written by a newer layout is never opened for writing.
  int version = 1;
  // Statements that create the tables when they are missing ("CREATE TABLE IF NOT EXISTS ...").
  std::vector<std::string> statements;
};

// A small SQL database that keeps one feature's records across launches. Every value reaches
// the database as a bound parameter (?1, ?2, ...), never as part of the statement's text. An
// error's code is the errno the system refused with (ENOSPC when the disk is full, EDQUOT when
// the user's share of it is used up), or 0 where the database itself refused.
// Thread-safe: calls are serialized.
class PersistentStore {
 public:
  virtual ~PersistentStore() = default;

  // Runs one statement that returns no rows.
  virtual Status execute(std::string_view sql, std::span<const SqlValue> parameters = {}) = 0;
  // Runs one query and returns all its rows.
  virtual Result<std::vector<SqlRow>> query(std::string_view sql, std::span<const SqlValue> parameters = {}) = 0;
  // True when the records live in the store's file, false when they live in memory for this run.
  virtual bool isOnDisk() const = 0;
};

// A point in time as the stores keep it: an integer of nanoseconds since 1970-01-01 UTC, which
// sorts and compares in SQL as the times do.
std::int64_t storedTime(SystemTime time);
// The point in time of a stored time; the epoch for a value that is no integer.
SystemTime timeFromStored(const SqlValue& value);
// The integer of a column; 0 for NULL or a value of another type.
std::int64_t integerFromStored(const SqlValue& value);

// Where the store called `name` keeps its records: $XDG_DATA_HOME/morvantide/<name>.sqlite.
std::filesystem::path persistentStoreFile(const Environment& env, std::string_view name);

// A store and what became of its file when it was opened.
struct OpenedStore {
  std::unique_ptr<PersistentStore> store;
  // Where the file went when it held no database or a damaged one and was moved aside for a new
  // one; none when it was left where it was.
  std::optional<std::filesystem::path> setAsideTo;
  // Why the records live in memory for this run; none when they live in the file.
  std::optional<Error> notOnDisk;
};

// Opens the store in `file` (creating the file and its folder when missing) and makes sure its
// tables exist. A file that holds no database, or a damaged one, is moved aside (see moveAside,
// with the journal SQLite keeps beside it) and a new one made in its place: its records are the
// user's, so they are never deleted, and a store that lost them all is better than one that
// loses every run. A file that cannot be used for any other reason (a folder in its place, a
// newer layout, another process holding it, no room) is left exactly as it was and the store
// keeps its records in memory for this run, saying why. When not even memory can be had, the
// store records nothing and lists nothing.
OpenedStore openPersistentStore(const FileSystem& fs, const Environment& env, const std::filesystem::path& file,
                                const StoreSchema& schema);

// A store that opens its file (as openPersistentStore does) the first time it is used, not when
// its owner is made: a run that never reads or writes the records never opens the file, and the
// one that does opens it on the thread that asks first. Thread-safe.
class StoreOnFirstUse {
 public:
  // `fs`, `env` and `schema` must outlive the object.
  StoreOnFirstUse(const FileSystem& fs, const Environment& env, std::filesystem::path file, const StoreSchema& schema);

  PersistentStore& store() const { return *opened().store; }
  // Where the file went as the store opened; see OpenedStore.
  const std::optional<std::filesystem::path>& setAsideTo() const { return opened().setAsideTo; }
  // Why the records live in memory for this run; see OpenedStore.
  const std::optional<Error>& notOnDisk() const { return opened().notOnDisk; }

 private:
  const OpenedStore& opened() const;

  const FileSystem& fs_;
  const Environment& env_;
  std::filesystem::path file_;
  const StoreSchema& schema_;
  mutable std::once_flag once_;
  mutable OpenedStore opened_;
};

}  // namespace morvantide::platform

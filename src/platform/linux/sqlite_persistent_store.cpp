#include "platform/linux/sqlite_persistent_store.h"

#include <cerrno>
#include <optional>

#include "platform/linux/sqlite_library.h"

namespace morvantide::platform {
namespace {

// How long a query waits for another process (the background scan, a second window) that holds
// the file locked before it counts as failed.
constexpr int kBusyTimeoutMilliseconds = 2000;

// The library's functions; called only with a connection, which exists only where it opened.
const SqliteLibrary& sqlite() { return *SqliteLibrary::get(); }

// SQLite's code and words for the last call on `db` that failed.
Error sqliteError(sqlite3* db) {
  const int code = db != nullptr ? sqlite().extendedErrcode(db) : SQLITE_CANTOPEN;
  return Error{code, db != nullptr ? sqlite().errmsg(db) : "no database"};
}

// `failure`, SQLite's error of a call on `db`, as the store's callers read errors: ENOSPC where
// the disk is full, the errno the system refused a read, a write or an open with, and 0 where
// the database itself refused; with SQLite's words.
Error inSystemTerms(sqlite3* db, const Error& failure) {
  const int primary = failure.code & 0xFF;
  int code = 0;
  if (primary == SQLITE_FULL) {
    code = ENOSPC;
  } else if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && db != nullptr) {
    // The user's share of the disk used up (EDQUOT) is one of these.
    code = sqlite().systemErrno(db);
  }
  return Error{code, failure.message};
}

Status bind(sqlite3* db, sqlite3_stmt* statement, std::span<const SqlValue> parameters) {
  int index = 1;
  for (const auto& value : parameters) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite().bindNull(statement, index);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      rc = sqlite().bindInt64(statement, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      rc = sqlite().bindDouble(statement, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      rc = sqlite().bindText64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      const auto& blob = std::get<SqlBlob>(value);
      // SQLite binds a blob without an address as NULL; an empty one is still a blob.
      static constexpr std::uint8_t kNoBytes = 0;
      rc = sqlite().bindBlob64(statement, index, blob.empty() ? &kNoBytes : blob.data(), blob.size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return sqliteError(db);
    ++index;
  }
  return {};
}

SqlValue column(sqlite3_stmt* statement, int index) {
  switch (sqlite().columnType(statement, index)) {
    case SQLITE_INTEGER: return std::int64_t{sqlite().columnInt64(statement, index)};
    case SQLITE_FLOAT: return sqlite().columnDouble(statement, index);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite().columnText(statement, index));
      return std::string(text, static_cast<std::size_t>(sqlite().columnBytes(statement, index)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite().columnBlob(statement, index));
      return SqlBlob(data, data + sqlite().columnBytes(statement, index));
    }
    default: return nullptr;
  }
}

Result<std::vector<SqlRow>> runOn(sqlite3* db, std::string_view sql, std::span<const SqlValue> parameters) {
  if (db == nullptr) return sqliteError(db);
  sqlite3_stmt* statement = nullptr;
  if (sqlite().prepareV2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    return sqliteError(db);
  }
  struct Finalizer {
    sqlite3_stmt* statement;
    ~Finalizer() { sqlite().finalize(statement); }
  } finalizer{statement};
  if (statement == nullptr) return std::vector<SqlRow>{};  // only a comment or white space
  if (auto bound = bind(db, statement, parameters); !bound) return bound.error();
  std::vector<SqlRow> rows;
  for (;;) {
    const int rc = sqlite().step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return sqliteError(db);
    SqlRow row;
    const int columns = sqlite().columnCount(statement);
    row.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) row.push_back(column(statement, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Creates the missing tables in one transaction and stamps a new file with the layout version.
Status prepareTables(sqlite3* db, const StoreSchema& schema, int foundVersion) {
  if (auto begun = runOn(db, "BEGIN IMMEDIATE", {}); !begun) return begun.error();
  Status status;
  for (const auto& sql : schema.statements) {
    if (auto done = runOn(db, sql, {}); !done) {
      status = done.error();
      break;
    }
  }
  // PRAGMA takes no parameters; the version is the program's own constant, never data.
  if (status && foundVersion == 0) {
    if (auto stamped = runOn(db, "PRAGMA user_version = " + std::to_string(schema.version), {}); !stamped) {
      status = stamped.error();
    }
  }
  if (status) {
    if (auto committed = runOn(db, "COMMIT", {}); !committed) status = committed.error();
  }
  if (!status) (void)runOn(db, "ROLLBACK", {});
  return status;
}

// What opening a database found.
struct Opened {
  // The connection, ready for use; null when the target cannot be used.
  sqlite3* db = nullptr;
  // The target holds something that is no database, or a database SQLite finds damaged.
  bool damaged = false;
  // Why the target cannot be used, in the system's terms (see inSystemTerms).
  Error failure = {};
};

bool isDamage(const Error& error) {
  const int primary = error.code & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Opens `target` and readies its tables. Nothing is written to a target whose first query fails.
Opened openDatabase(const std::string& target, const StoreSchema& schema) {
  // Without the library there is no database, in the file or in memory: the store records nothing.
  if (SqliteLibrary::get() == nullptr) return {nullptr, false, Error{0, "SQLite could not be loaded"}};
  sqlite3* db = nullptr;
  // Closes the connection that met `failure`, once its words have been read.
  const auto fail = [&db](const Error& failure) {
    Opened opened{nullptr, isDamage(failure), inSystemTerms(db, failure)};
    sqlite().close(db);
    return opened;
  };
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite().openV2(target.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail(sqliteError(db));
  sqlite().busyTimeout(db, kBusyTimeoutMilliseconds);
  // SQLite opens any file without complaint; only reading its header tells a database from
  // other data.
  auto version = runOn(db, "PRAGMA user_version", {});
  if (!version) return fail(version.error());
  std::optional<std::int64_t> found;
  if (version->size() == 1 && version->front().size() == 1) {
    if (const auto* value = std::get_if<std::int64_t>(&version->front().front())) found = *value;
  }
  // A newer layout is no damage: a newer version of the application wrote it and reads it.
  if (!found || *found < 0 || *found > schema.version) {
    sqlite().close(db);
    return {nullptr, false, Error{0, "it was written by a newer version of Morvantide"}};
  }
  if (auto prepared = prepareTables(db, schema, static_cast<int>(*found)); !prepared) return fail(prepared.error());
  return {db, false, {}};
}

// Moves the damaged database `file` aside with the files SQLite keeps beside it, which belong to
// it: a new database must never take up the old one's journal. Where it went, when all of it moved.
std::optional<std::filesystem::path> setAside(const FileSystem& fs, const Environment& env,
                                              const std::filesystem::path& file) {
  // A link or a folder in its place is not ours to move.
  const auto status = fs.status(file, FollowLinks::no);
  if (!status || status->type != FileType::regular) return std::nullopt;
  auto aside = moveAside(fs, file, env.toLocalTime(env.now()));
  if (!aside) return std::nullopt;
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::filesystem::path companion = file.string() + suffix;
    if (!fs.status(companion, FollowLinks::no)) continue;
    if (!fs.moveNoReplace(companion, aside->string() + suffix)) return std::nullopt;
  }
  return *aside;
}

}  // namespace

SqlitePersistentStore::SqlitePersistentStore(sqlite3* db, bool onDisk) : db_(db), onDisk_(onDisk) {}

SqlitePersistentStore::~SqlitePersistentStore() {
  if (db_ != nullptr) sqlite().close(db_);
}

Status SqlitePersistentStore::execute(std::string_view sql, std::span<const SqlValue> parameters) {
  auto rows = run(sql, parameters);
  if (!rows) return rows.error();
  return {};
}

Result<std::vector<SqlRow>> SqlitePersistentStore::query(std::string_view sql, std::span<const SqlValue> parameters) {
  return run(sql, parameters);
}

Result<std::vector<SqlRow>> SqlitePersistentStore::run(std::string_view sql, std::span<const SqlValue> parameters) {
  std::lock_guard lock(mutex_);
  auto rows = runOn(db_, sql, parameters);
  if (!rows) return inSystemTerms(db_, rows.error());
  return rows;
}

OpenedStore openPersistentStore(const FileSystem& fs, const Environment& env, const std::filesystem::path& file,
                                const StoreSchema& schema) {
  OpenedStore result;
  if (auto folder = fs.createDirectories(file.parent_path()); !folder) {
    result.notOnDisk = folder.error();
  } else {
    auto opened = openDatabase(file.string(), schema);
    if (opened.damaged) {
      result.setAsideTo = setAside(fs, env, file);
      if (result.setAsideTo) opened = openDatabase(file.string(), schema);
    }
    if (opened.db != nullptr) {
      result.store = std::make_unique<SqlitePersistentStore>(opened.db, true);
      return result;
    }
    result.notOnDisk = opened.failure;
  }
  // Whatever is at the file stays as it is; the next launch tries it again.
  result.store = std::make_unique<SqlitePersistentStore>(openDatabase(":memory:", schema).db, false);
  return result;
}

}  // namespace morvantide::platform

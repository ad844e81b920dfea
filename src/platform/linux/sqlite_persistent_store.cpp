#include "platform/linux/sqlite_persistent_store.h"

#include <sqlite3.h>

#include <optional>

namespace morvantide::platform {
namespace {

// How long a query waits for another process (the background scan, a second window) that holds
// the file locked before it counts as failed.
constexpr int kBusyTimeoutMilliseconds = 2000;

Error sqliteError(sqlite3* db, std::string_view what) {
  const int code = db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
  const char* message = db != nullptr ? sqlite3_errmsg(db) : "no database";
  return Error{code, std::string(what) + ": " + message};
}

Status bind(sqlite3* db, sqlite3_stmt* statement, std::span<const SqlValue> parameters) {
  int index = 1;
  for (const auto& value : parameters) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(statement, index);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(statement, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      const auto& blob = std::get<SqlBlob>(value);
      rc = sqlite3_bind_blob64(statement, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return sqliteError(db, "bind");
    ++index;
  }
  return {};
}

SqlValue column(sqlite3_stmt* statement, int index) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER: return std::int64_t{sqlite3_column_int64(statement, index)};
    case SQLITE_FLOAT: return sqlite3_column_double(statement, index);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
      return SqlBlob(data, data + sqlite3_column_bytes(statement, index));
    }
    default: return nullptr;
  }
}

Result<std::vector<SqlRow>> runOn(sqlite3* db, std::string_view sql, std::span<const SqlValue> parameters) {
  if (db == nullptr) return sqliteError(db, "query");
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    return sqliteError(db, "prepare");
  }
  struct Finalizer {
    sqlite3_stmt* statement;
    ~Finalizer() { sqlite3_finalize(statement); }
  } finalizer{statement};
  if (statement == nullptr) return std::vector<SqlRow>{};  // only a comment or white space
  if (auto bound = bind(db, statement, parameters); !bound) return bound.error();
  std::vector<SqlRow> rows;
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return sqliteError(db, "step");
    SqlRow row;
    const int columns = sqlite3_column_count(statement);
    row.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) row.push_back(column(statement, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

bool runAll(sqlite3* db, const std::vector<std::string>& statements) {
  for (const auto& sql : statements) {
    if (!runOn(db, sql, {})) return false;
  }
  return true;
}

// Creates the missing tables in one transaction and stamps a new file with the layout version.
bool prepareTables(sqlite3* db, const StoreSchema& schema, int foundVersion) {
  if (!runOn(db, "BEGIN IMMEDIATE", {})) return false;
  bool ok = runAll(db, schema.statements);
  // PRAGMA takes no parameters; the version is the program's own constant, never data.
  if (ok && foundVersion == 0) ok = runOn(db, "PRAGMA user_version = " + std::to_string(schema.version), {}).ok();
  if (ok) ok = runOn(db, "COMMIT", {}).ok();
  if (!ok) (void)runOn(db, "ROLLBACK", {});
  return ok;
}

// Opens `target` and readies its tables; null when it cannot be used. Nothing is written to a
// target whose first query fails.
sqlite3* openDatabase(const std::string& target, const StoreSchema& schema) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(target.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  // SQLite opens any file without complaint; only reading its header tells a database from
  // other data.
  auto version = runOn(db, "PRAGMA user_version", {});
  std::optional<std::int64_t> found;
  if (version && version->size() == 1 && version->front().size() == 1) {
    if (const auto* value = std::get_if<std::int64_t>(&version->front().front())) found = *value;
  }
  if (!found || *found < 0 || *found > schema.version || !prepareTables(db, schema, static_cast<int>(*found))) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

SqlitePersistentStore::SqlitePersistentStore(sqlite3* db, bool onDisk) : db_(db), onDisk_(onDisk) {}

SqlitePersistentStore::~SqlitePersistentStore() { sqlite3_close(db_); }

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
  return runOn(db_, sql, parameters);
}

std::unique_ptr<PersistentStore> openPersistentStore(const FileSystem& fs, const std::filesystem::path& file,
                                                     const StoreSchema& schema) {
  if (fs.createDirectories(file.parent_path())) {
    if (sqlite3* db = openDatabase(file.string(), schema)) return std::make_unique<SqlitePersistentStore>(db, true);
  }
  // The file stays as it is; the next launch tries it again.
  return std::make_unique<SqlitePersistentStore>(openDatabase(":memory:", schema), false);
}

}  // namespace morvantide::platform

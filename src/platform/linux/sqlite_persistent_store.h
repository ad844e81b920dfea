#pragma once

#include <mutex>

#include "platform/persistent_store.h"

struct sqlite3;

namespace morvantide::platform {

// PersistentStore on one SQLite connection, to a file or to an in-memory database.
class SqlitePersistentStore final : public PersistentStore {
 public:
  // Takes ownership of `db`; a null `db` is a store that records nothing and lists nothing.
  SqlitePersistentStore(sqlite3* db, bool onDisk);
  ~SqlitePersistentStore() override;
  SqlitePersistentStore(const SqlitePersistentStore&) = delete;
  SqlitePersistentStore& operator=(const SqlitePersistentStore&) = delete;

  Status execute(std::string_view sql, std::span<const SqlValue> parameters) override;
  Result<std::vector<SqlRow>> query(std::string_view sql, std::span<const SqlValue> parameters) override;
  bool isOnDisk() const override { return onDisk_; }

 private:
  Result<std::vector<SqlRow>> run(std::string_view sql, std::span<const SqlValue> parameters);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  bool onDisk_ = false;
};

}  // namespace morvantide::platform

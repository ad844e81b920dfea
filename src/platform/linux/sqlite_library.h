#pragma once

#include <sqlite3.h>

namespace morvantide::platform {

// SQLite's library, opened the first time a store opens rather than with the program: the
// histories open on a worker when first read or written, and most starts show a window that
// reads neither. Only the declarations of its header are used; each function is looked up as the
// library opens. Thread-safe.
struct SqliteLibrary {
  // The opened library; none when it cannot be opened or lacks a function.
  static const SqliteLibrary* get();

  decltype(&sqlite3_bind_blob64) bindBlob64 = nullptr;
  decltype(&sqlite3_bind_double) bindDouble = nullptr;
  decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
  decltype(&sqlite3_bind_null) bindNull = nullptr;
  decltype(&sqlite3_bind_text64) bindText64 = nullptr;
  decltype(&sqlite3_busy_timeout) busyTimeout = nullptr;
  decltype(&sqlite3_close) close = nullptr;
  decltype(&sqlite3_column_blob) columnBlob = nullptr;
  decltype(&sqlite3_column_bytes) columnBytes = nullptr;
  decltype(&sqlite3_column_count) columnCount = nullptr;
  decltype(&sqlite3_column_double) columnDouble = nullptr;
  decltype(&sqlite3_column_int64) columnInt64 = nullptr;
  decltype(&sqlite3_column_text) columnText = nullptr;
  decltype(&sqlite3_column_type) columnType = nullptr;
  decltype(&sqlite3_errmsg) errmsg = nullptr;
  decltype(&sqlite3_extended_errcode) extendedErrcode = nullptr;
  decltype(&sqlite3_finalize) finalize = nullptr;
  decltype(&sqlite3_open_v2) openV2 = nullptr;
  decltype(&sqlite3_prepare_v2) prepareV2 = nullptr;
  decltype(&sqlite3_step) step = nullptr;
  decltype(&sqlite3_system_errno) systemErrno = nullptr;
};

}  // namespace morvantide::platform

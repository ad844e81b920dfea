/*
 * Loads SQLite by the name the build sets and fills a SqliteLibrary with pointers to the 21
 * functions the stores use, looked up by their exported names. A function added to the header
 * needs its own lookup here, or its pointer stays null.
 */
#include "platform/linux/sqlite_library.h"

#include "core/library_on_demand.h"

namespace morvantide::platform {

// The filler lambda hands each member to library.lookUp by reference under the matching sqlite3_
// symbol name.
const SqliteLibrary* SqliteLibrary::get() {
  // The library the build found, by the name it is loaded by (the build sets it).
  return functionsOnDemand<SqliteLibrary>(
      MORVANTIDE_SQLITE_LIBRARY, [](const LibraryOnDemand& library, SqliteLibrary& functions) {
        // The chain stops at the first name the library lacks, leaving that and every later member
        // null, and the lambda returns false.
        return library.lookUp("sqlite3_bind_blob64", functions.bindBlob64) &&
               library.lookUp("sqlite3_bind_double", functions.bindDouble) &&
               library.lookUp("sqlite3_bind_int64", functions.bindInt64) &&
               library.lookUp("sqlite3_bind_null", functions.bindNull) &&
               library.lookUp("sqlite3_bind_text64", functions.bindText64) &&
               library.lookUp("sqlite3_busy_timeout", functions.busyTimeout) &&
               library.lookUp("sqlite3_close", functions.close) &&
               library.lookUp("sqlite3_column_blob", functions.columnBlob) &&
               library.lookUp("sqlite3_column_bytes", functions.columnBytes) &&
               library.lookUp("sqlite3_column_count", functions.columnCount) &&
               library.lookUp("sqlite3_column_double", functions.columnDouble) &&
               library.lookUp("sqlite3_column_int64", functions.columnInt64) &&
               library.lookUp("sqlite3_column_text", functions.columnText) &&
               library.lookUp("sqlite3_column_type", functions.columnType) &&
               library.lookUp("sqlite3_errmsg", functions.errmsg) &&
               library.lookUp("sqlite3_extended_errcode", functions.extendedErrcode) &&
               library.lookUp("sqlite3_finalize", functions.finalize) &&
               library.lookUp("sqlite3_open_v2", functions.openV2) &&
               library.lookUp("sqlite3_prepare_v2", functions.prepareV2) &&
               library.lookUp("sqlite3_step", functions.step) &&
               library.lookUp("sqlite3_system_errno", functions.systemErrno);
      });
}

}  // namespace morvantide::platform

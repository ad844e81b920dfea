/*
 * Converts between the program's times and integers and the values a store keeps, names a store's
 * file, and opens a store lazily. StoreOnFirstUse only keeps its arguments; the first call to
 * opened() runs openPersistentStore, and every accessor returns parts of that one result.
 */
#include "platform/persistent_store.h"

#include <utility>

namespace morvantide::platform {

std::int64_t storedTime(SystemTime time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

SystemTime timeFromStored(const SqlValue& value) {
  // The stored integer is read as nanoseconds and cast to the clock's own tick, which truncates
  // toward zero when that tick is coarser.
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::nanoseconds(integerFromStored(value))));
}

std::int64_t integerFromStored(const SqlValue& value) {
  const auto* integer = std::get_if<std::int64_t>(&value);
  return integer != nullptr ? *integer : 0;
}

std::filesystem::path persistentStoreFile(const Environment& env, std::string_view name) {
  return env.dataHome() / "morvantide" / (std::string(name) + ".sqlite");
}

StoreOnFirstUse::StoreOnFirstUse(const FileSystem& fs, const Environment& env, std::filesystem::path file,
                                 const StoreSchema& schema)
    : fs_(fs), env_(env), file_(std::move(file)), schema_(schema) {}

const OpenedStore& StoreOnFirstUse::opened() const {
  // call_once makes concurrent first callers wait while one opens; if openPersistentStore throws,
  // the flag stays unset and the next call tries again.
  std::call_once(once_, [this] { opened_ = openPersistentStore(fs_, env_, file_, schema_); });
  return opened_;
}

}  // namespace morvantide::platform

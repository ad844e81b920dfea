#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/defaults_value.h"
#include "platform/file_system.h"

namespace morvantide::platform {

// The user's preferences and small state: typed values under string keys, kept as one JSON file
// that is rewritten atomically on every change. Readers that ask for a typed value get the
// stored value when it has that type, and otherwise the key's default from defaults_keys.h.
// The file may be edited by hand: every key it holds survives later writes until that key
// itself is set or removed, also one whose value this version cannot read (a type it does not
// know, a value that does not match its type). Thread-safe.
class DefaultsStore {
 public:
  using Observer = std::function<void(const std::string& key)>;

  // A file that was there when the store loaded but could not be used: unreadable, not JSON, or
  // JSON that is not an object of keys.
  struct UnusableFile {
    // Why it could not be used, for the journal.
    std::string reason;
    // Where it now lies, beside the store's file; or why it could not be moved there, and then
    // the store writes nothing for its whole life, so that the file stays as it is.
    Result<std::filesystem::path> movedTo;
  };

  // Loads `file` (a missing file is an empty store), after removing what writes killed before
  // their end left beside it. A file that cannot be used is never deleted nor written over: it
  // is moved aside as "<name>.broken-<local date of now>" ("-2", "-3", ... after the date when
  // that name is taken), its bytes as they were, and the store starts empty. A link at `file`
  // stays in place: the store reads and writes the file it leads to.
  DefaultsStore(const FileSystem& fs, std::filesystem::path file,
                SystemTime now = std::chrono::system_clock::now());

  // The stored value, whatever its type; none when the key was never set.
  std::optional<DefaultsValue> object(std::string_view key) const;
  bool boolValue(std::string_view key) const;
  std::int64_t integerValue(std::string_view key) const;
  double doubleValue(std::string_view key) const;
  std::string stringValue(std::string_view key) const;
  // A date is never defaulted: none unless a date is stored.
  std::optional<SystemTime> dateValue(std::string_view key) const;
  // Bytes are never defaulted: none unless bytes are stored.
  std::optional<Bytes> bytesValue(std::string_view key) const;

  // Stores the value and rewrites the file; observers hear of it after the write. Returns the
  // write's failure (the value is kept in memory for this run either way).
  Status set(std::string_view key, DefaultsValue value);
  Status remove(std::string_view key);

  // What update makes of a key's stored value (none when unset): the new value, or none to
  // leave the key unset.
  using Change = std::function<std::optional<DefaultsValue>(const std::optional<DefaultsValue>& stored)>;
  // Sets the key to what `change` makes of its stored value, in one step: no other change of
  // this store comes between the read and the write, so read-modify-write callers lose nothing.
  // `change` runs under the store's lock and must not call the store. Writes, and tells the
  // observers after the write, as set and remove do; an unset key left unset changes nothing.
  Status update(std::string_view key, const Change& change);

  // Calls `observer` after every change, on the thread that made it. Returns a token for
  // unsubscribe.
  int subscribe(Observer observer);
  void unsubscribe(int token);

  const std::filesystem::path& file() const { return file_; }
  // The file this store found unusable when it loaded; none when it loaded one or found none.
  const std::optional<UnusableFile>& unusableFile() const { return unusable_; }

 private:
  // Reads and loads the file, replacing what was loaded before; true also when there is none,
  // false with the reason when it cannot be used.
  bool load(std::string& reason);
  // Drops what the file held under `key` that this version could not read: the key was changed.
  void forgetUnreadableLocked(std::string_view key);
  Status saveLocked() const;
  void notify(const std::string& key);

  const FileSystem& fs_;
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, DefaultsValue, std::less<>> values_;
  // The keys whose values this version cannot read, each with the JSON text it was loaded with.
  std::map<std::string, std::string, std::less<>> unreadable_;
  std::optional<UnusableFile> unusable_;
  std::mutex observersMutex_;
  std::map<int, Observer> observers_;
  int nextToken_ = 1;
};

// The defaults file of a user: $XDG_CONFIG_HOME/morvantide/defaults.json.
std::filesystem::path defaultsFileIn(const std::filesystem::path& configHome);

}  // namespace morvantide::platform

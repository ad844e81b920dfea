// Every store that keeps file names gives back a name that is not UTF-8 byte for byte after a
// restart: a new store on the same file finds it under its own bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/cleaning/cleanup_history_store.h"
#include "engine/storage/folder_size_cache.h"
#include "engine/storage/storage_history_store.h"
#include "platform/defaults_store.h"
#include "platform/testing/fake_environment.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using morvantide::testing::TempDir;
using platform::DefaultsStore;
using platform::systemFileSystem;
using platform::testing::FakeEnvironment;

// A Latin-1 name as old archives unpack it, a byte no UTF-8 text holds, a lead byte followed by
// no continuation, and the UTF-8 spelling of the first, which must stay a name of its own.
const std::vector<std::string> kNames{"R\xE9sum\xE9s", "\xFF", "Fotos \xC3(2019)", "R\xC3\xA9sum\xC3\xA9s"};

struct StoreCase {
  const char* store;
  // Keeps each name in a store on files below `dir`; then, from new stores on the same files,
  // what each name reads back as (the name itself when it was kept byte for byte).
  std::function<std::vector<std::string>(const TempDir& dir, FakeEnvironment& env)> keepAndReopen;
};

std::filesystem::path defaultsFile(const TempDir& dir) { return platform::defaultsFileIn(dir / "config"); }

const StoreCase kStores[] = {
    {"settings (a key and a text)",
     [](const TempDir& dir, FakeEnvironment&) {
       {
         DefaultsStore store(systemFileSystem(), defaultsFile(dir));
         for (const auto& name : kNames) EXPECT_TRUE(store.set("runawayMonitor." + name + ".size", name));
       }
       const DefaultsStore reopened(systemFileSystem(), defaultsFile(dir));
       std::vector<std::string> read;
       for (const auto& name : kNames) read.push_back(reopened.stringValue("runawayMonitor." + name + ".size"));
       return read;
     }},
    {"folder-size cache",
     [](const TempDir& dir, FakeEnvironment& env) {
       std::int64_t size = 0;
       {
         DefaultsStore defaults(systemFileSystem(), defaultsFile(dir));
         FolderSizeCache cache(defaults, systemFileSystem(), env);
         for (const auto& name : kNames) {
           std::filesystem::create_directories(env.homeDirectory() / name);
           cache.store(env.homeDirectory() / name, ++size);
         }
       }
       DefaultsStore defaults(systemFileSystem(), defaultsFile(dir));
       const FolderSizeCache cache(defaults, systemFileSystem(), env);
       std::vector<std::string> read;
       size = 0;
       for (const auto& name : kNames) {
         const bool found = cache.cachedSize(env.homeDirectory() / name) == ++size;
         read.push_back(found ? name : "(no size)");
       }
       return read;
     }},
    {"storage history",
     [](const TempDir&, FakeEnvironment& env) {
       StorageScanner::TopLevelFolders measured;
       std::int64_t size = 0;
       for (const auto& name : kNames) measured.folders.emplace_back(env.homeDirectory() / name, ++size);
       StorageHistoryStore(systemFileSystem(), env).recordSnapshot(measured);
       const StorageHistoryStore reopened(systemFileSystem(), env);
       std::vector<std::string> read;
       size = 0;
       for (const auto& name : kNames) {
         const auto trend = reopened.trend(name);
         read.push_back(trend.size() == 1 && trend.front().sizeBytes == ++size ? name : "(no trend)");
       }
       return read;
     }},
    {"cleanup history",
     [](const TempDir&, FakeEnvironment& env) {
       std::vector<std::string> paths;
       for (const auto& name : kNames) paths.push_back((env.homeDirectory() / name).string());
       (void)CleanupHistoryStore(systemFileSystem(), env).record("Smart Clean", paths, 1);
       const auto entries = CleanupHistoryStore(systemFileSystem(), env).recentEntries();
       std::vector<std::string> read;
       if (entries.size() != 1) return read;
       for (const auto& path : entries.front().itemNames) read.push_back(std::filesystem::path(path).filename().string());
       return read;
     }},
};

TEST(StoredNames, EveryStoreKeepsANameThatIsNotUtf8ByteForByteAcrossARestart) {
  for (const auto& [store, keepAndReopen] : kStores) {
    SCOPED_TRACE(store);
    TempDir dir;
    FakeEnvironment env{dir / "home"};
    EXPECT_EQ(keepAndReopen(dir, env), kNames);
  }
}

}  // namespace
}  // namespace morvantide::engine

/*
 * Tests a cache of measured folder sizes that keeps its entries as one JSON array under a single
 * defaults key, read and written through a faulty file system and a fake clock. An entry answers
 * only while it is younger than the maximum age and the folder's modification date still equals
 * the stored one. Dates are stored as seconds since 2001-01-01 in doubles, so the tests check
 * nanosecond round trips, the accepted range and documents that fail to decode. Further tests
 * cover paths that standardize alike, unreadable documents, concurrent stores and observers that
 * use the cache while it stores.
 */
#include "engine/storage/folder_size_cache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <thread>

#include "platform/defaults_keys.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/faulty_file_system.h"
#include "support/temp_dir.h"

namespace morvantide::engine {
namespace {

using namespace std::chrono_literals;
using morvantide::testing::setModificationTime;
using morvantide::testing::TempDir;
using morvantide::testing::writeFile;
using platform::testing::FakeEnvironment;
using platform::testing::FaultyFileSystem;
using platform::testing::FsOperation;

// Each test gets its own temporary folder; the defaults persist to defaults.json through `fs`, so
// failures injected there reach the stored document as well as the folder's status.
class FolderSizeCacheTest : public ::testing::Test {
 protected:
  TempDir dir;
  FaultyFileSystem fs;
  FakeEnvironment env{dir / "home"};
  platform::DefaultsStore defaults{fs, dir / "defaults.json"};
  FolderSizeCache cache{defaults, fs, env};
  std::filesystem::path folder = dir / "home/Documents";
  // A modification date with every nanosecond digit used, as ext4 and tmpfs keep them.
  platform::SystemTime folderDate =
      std::chrono::system_clock::from_time_t(1'770'000'000) + std::chrono::nanoseconds(123'456'789);

  // The folder's date is set after the file is written, since writing a.txt would otherwise move
  // the folder's modification time.
  void SetUp() override {
    writeFile(folder / "a.txt", "a");
    setModificationTime(folder, folderDate);
  }

  // Returns null when nothing is stored under the key, so "never stored" differs from an empty
  // array; malformed bytes make the parse throw.
  nlohmann::ordered_json storedDocument() const {
    const auto bytes = defaults.bytesValue(platform::defaults_keys::folderSizeCacheEntries);
    if (!bytes) return nullptr;
    return nlohmann::ordered_json::parse(std::string(bytes->begin(), bytes->end()));
  }
};

// The default maximum age is an hour: stored at t, the entry hits at t+3599 s, misses at t+3600 s,
// and hits again at t−3600 s, where its age of −7200 s counts as young.
TEST_F(FolderSizeCacheTest, ServesAStoredSizeForJustUnderAnHour) {
  EXPECT_EQ(cache.cachedSize(folder), std::nullopt);
  cache.store(folder, 42);
  EXPECT_EQ(cache.cachedSize(folder), 42);
  EXPECT_EQ(cache.cachedSize(folder, 0s), std::nullopt) << "a maximum age of 0 never hits";
  env.advance(3'599s);
  EXPECT_EQ(cache.cachedSize(folder), 42);
  env.advance(1s);
  EXPECT_EQ(cache.cachedSize(folder), std::nullopt) << "an age equal to the maximum is too old";
  env.setNow(env.now() - 2h);
  EXPECT_EQ(cache.cachedSize(folder), 42) << "a measurement dated in the future counts as young";
}

TEST_F(FolderSizeCacheTest, ANanosecondDateSurvivesTheStoredDocumentAndAChangeInsideInvalidates) {
  cache.store(folder, 42);
  // Read back through a fresh store from the file, as after a restart.
  platform::DefaultsStore reloaded{fs, dir / "defaults.json"};
  FolderSizeCache fresh{reloaded, fs, env};
  EXPECT_EQ(fresh.cachedSize(folder), 42);

  writeFile(folder / "new.txt", "new");
  // One microsecond later is enough to differ from the stored date, and both the instance that
  // stored and the reloaded one miss.
  setModificationTime(folder, folderDate + 1us);
  EXPECT_EQ(fresh.cachedSize(folder), std::nullopt);
  EXPECT_EQ(cache.cachedSize(folder), std::nullopt);
}

TEST_F(FolderSizeCacheTest, StoresTheDocumentInTheAgreedFormat) {
  cache.store(folder, 42);
  const auto document = storedDocument();
  ASSERT_TRUE(document.is_array());
  ASSERT_EQ(document.size(), 1u);
  const auto& entry = document[0];
  EXPECT_EQ(entry["path"], folder.string());
  EXPECT_EQ(entry["sizeBytes"], 42);
  EXPECT_TRUE(entry["sizeBytes"].is_number_integer());
  // The fake clock reads 2026-03-01 12:00:00 UTC: 794,059,200 s after 2001-01-01.
  EXPECT_EQ(entry["scannedAt"].get<double>(), 794'059'200.0);
  // 1,770,000,000 − 978,307,200 gives 791,692,800.123456789 s after 2001; a double near 7.9e8
  // keeps steps of about 1.2e-7, hence the tolerance of 1e-6.
  EXPECT_NEAR(entry["directoryModificationDate"].get<double>(), 1'770'000'000.0 - 978'307'200.0 + 0.123456789, 1e-6);
  std::vector<std::string> members;
  for (const auto& member : entry.items()) members.push_back(member.key());
  EXPECT_EQ(members, (std::vector<std::string>{"path", "sizeBytes", "directoryModificationDate", "scannedAt"}))
      << "written in the order of the entry's fields";

  // Members this program does not write are ignored; a null date reads as absent.
  const std::string handWritten =
      R"([{"path":"/x","sizeBytes":7,"scannedAt":794059200.5,"directoryModificationDate":null,"note":1}])";
  const auto decoded = FolderSizeCache::decode(handWritten);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->at("/x").sizeBytes, 7);
  EXPECT_EQ(decoded->at("/x").directoryModificationDate, std::nullopt);
  // 794,059,200.5 decodes to the fake clock's now plus 500 ms, so fractions of a second survive
  // decoding.
  EXPECT_EQ(decoded->at("/x").scannedAt, env.now() + 500ms);
  // Not an array, no sizeBytes, sizeBytes as a string, a numeric path: any one of these rejects
  // the whole document.
  for (const char* malformed : {"not json", R"({"path":"/x"})", R"([{"path":"/x","scannedAt":1}])",
                                R"([{"path":"/x","sizeBytes":"7","scannedAt":1}])",
                                R"([{"path":1,"sizeBytes":7,"scannedAt":1}])"}) {
    EXPECT_EQ(FolderSizeCache::decode(malformed), std::nullopt) << malformed;
  }
}

TEST_F(FolderSizeCacheTest, ADateBeyondWhatTheClockHoldsMakesTheDocumentUndecodable) {
  // About 253 years either side of 2001 are accepted; a hand-edited date beyond, or one that is not
  // finite, must not reach the conversion to the clock's integer count.
  const auto document = [](const std::string& scannedAt, const std::string& modified) {
    return R"([{"path":"/ok","sizeBytes":1,"scannedAt":1},{"path":"/x","sizeBytes":7,"scannedAt":)" + scannedAt +
           R"(,"directoryModificationDate":)" + modified + "}]";
  };
  // The accepted range is ±8,000,000,000 s from 2001, about 253 years; one second beyond, 1e11 or
  // a value too large for a double is rejected even though the first entry, /ok, is valid.
  for (const auto& [scannedAt, modified] : std::vector<std::pair<std::string, std::string>>{
           {"1e300", "1"}, {"-1e300", "1"}, {"1", "1e300"}, {"1", "-1e300"}, {"1e400", "1"}, {"8000000001", "1"},
           {"1", "-8000000001"}, {"1e11", "1"}}) {
    EXPECT_EQ(FolderSizeCache::decode(document(scannedAt, modified)), std::nullopt) << scannedAt << " " << modified;
  }
  const auto edges = FolderSizeCache::decode(document("8000000000", "-978307200"));
  ASSERT_TRUE(edges);
  EXPECT_EQ(edges->at("/x").scannedAt, platform::SystemTime(std::chrono::seconds(8'000'000'000 + 978'307'200)));
  // −978,307,200 s from 2001 is the clock's epoch, so SystemTime{} is a date the decoder accepts.
  EXPECT_EQ(edges->at("/x").directoryModificationDate, platform::SystemTime{}) << "1970-01-01";
  EXPECT_EQ(FolderSizeCache::decode(document("-8000000000", "1"))->at("/x").scannedAt,
            platform::SystemTime(std::chrono::seconds(-8'000'000'000 + 978'307'200)));

  // Stored in the defaults, such a document reads as empty, as any unreadable one does.
  const std::string stored = document("1e300", "1");
  ASSERT_TRUE(defaults.set(platform::defaults_keys::folderSizeCacheEntries, platform::Bytes(stored.begin(), stored.end())));
  EXPECT_TRUE(cache.entries().empty());
  // /ok misses too: a document with one bad entry is dropped whole.
  EXPECT_EQ(cache.cachedSize("/ok"), std::nullopt);
}

TEST_F(FolderSizeCacheTest, PathsThatStandardizeAlikeShareOneEntry) {
  writeFile(dir / "home/a/x", "x");
  // home/a/../Documents names the same folder as `folder`, so this store and the next replace one
  // entry.
  cache.store(dir / "home/a/../Documents", 7);
  EXPECT_EQ(cache.cachedSize(folder), 7);
  cache.store(folder, 8);
  EXPECT_EQ(cache.entries().size(), 1u);
  EXPECT_EQ(cache.cachedSize(dir / "home/a/../Documents/"), 8);

  cache.invalidate(folder.string());
  EXPECT_EQ(cache.cachedSize(folder), std::nullopt);
  EXPECT_TRUE(cache.entries().empty());
}

TEST_F(FolderSizeCacheTest, AnUnreadableDocumentReadsAsEmptyAndIsReplacedByTheNextStore) {
  const std::string garbage = "{not json";
  // Raw bytes that are not JSON read as an empty cache; the next store writes a one-entry document
  // over them.
  ASSERT_TRUE(defaults.set(platform::defaults_keys::folderSizeCacheEntries, platform::Bytes(garbage.begin(), garbage.end())));
  EXPECT_EQ(cache.cachedSize(folder), std::nullopt);
  EXPECT_TRUE(cache.entries().empty());
  cache.store(folder, 42);
  EXPECT_EQ(storedDocument().size(), 1u);
  EXPECT_EQ(cache.cachedSize(folder), 42);

  // A value of another type under the key is no cache either.
  ASSERT_TRUE(defaults.set(platform::defaults_keys::folderSizeCacheEntries, std::string("text")));
  EXPECT_EQ(cache.cachedSize(folder), std::nullopt);
}

TEST_F(FolderSizeCacheTest, AnUnreadableModificationDateIsStoredAbsentAndMatchesOnlyWhileUnreadable) {
  // With status failing, the entry is stored without the date member and still matches while the
  // date stays unreadable.
  fs.fail(FsOperation::status, folder);
  cache.store(folder, 42);
  EXPECT_FALSE(storedDocument()[0].contains("directoryModificationDate"));
  EXPECT_EQ(cache.cachedSize(folder), 42);

  FaultyFileSystem readable;
  FolderSizeCache withDate{defaults, readable, env};
  // Over a readable file system the folder has a date, which an entry stored without one does not
  // match.
  EXPECT_EQ(withDate.cachedSize(folder), std::nullopt);
}

TEST_F(FolderSizeCacheTest, StoresFromManyScannersAtOnceLoseNoEntry) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      FolderSizeCache own{defaults, fs, env};
      // Every thread does its own read, change and write of the single shared document; the count
      // of 200 shows no thread's write lost another's entries.
      for (int i = 0; i < kPerThread; ++i) own.store(dir / ("home/f" + std::to_string(t) + "-" + std::to_string(i)), i);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(cache.entries().size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST_F(FolderSizeCacheTest, AnObserverOfTheStoreMayUseTheCacheWhileItStores) {
  // Observers run on the thread that stores: one that reads this cache, or stores into a cache
  // on another defaults store, must find no lock held. Run in a child with a deadline, since a
  // store that waits for itself never ends.
  const auto storeWhileObserved = [this] {
    ::alarm(10);
    platform::DefaultsStore otherDefaults{fs, dir / "other.json"};
    FolderSizeCache other{otherDefaults, fs, env};
    std::optional<std::int64_t> seen;
    defaults.subscribe([&](const std::string& key) {
      if (key != platform::defaults_keys::folderSizeCacheEntries) return;
      seen = cache.cachedSize(folder);
      // Storing into `other` changes otherDefaults only, so this observer, subscribed to
      // `defaults`, is not run again by it.
      other.store(folder, 7);
    });
    cache.store(folder, 42);
    // The child reports its result only through the exit status; _Exit skips destructors and exit
    // handlers in the forked process.
    std::_Exit(seen == 42 && other.cachedSize(folder) == 7 ? 0 : 1);
  };
  EXPECT_EXIT(storeWhileObserved(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace morvantide::engine

// Runs one operation of the storage scanner on a folder taken as the home folder and prints its
// result, so that whole-process timings can be set beside other tools (bench/run-storage-bench.sh):
//
//   storage_bench HOME top|large|dups [--serial]
//   storage_bench sha256 FILE
//
// top    every entry of HOME, hidden ones too, with the space it takes as du counts it, largest first
//        ("bytes\tpath")
// large  the files of the content folders of 100,000,000 bytes or more, largest first
// dups   the duplicate groups of the content folders, no group limit, fdupes style (one path a
//        line, a blank line after each group)
// sha256 the SHA-256 of one file, as `openssl dgst -sha256` computes it
// --serial runs the straightforward one-thread search instead of the parallel one.
//
// Every run gets a fresh defaults store in a temporary folder, so the folder-size cache never
// answers and every run measures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/sha256.h"
#include "engine/storage/duplicate_search.h"
#include "engine/storage/storage_scanner.h"
#include "platform/defaults_store.h"
#include "platform/file_system.h"
#include "platform/page_buffer.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/recording_audit_log.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace {

using namespace morvantide;

int usage() {
  std::fputs("usage: storage_bench HOME top|large|dups [--serial]\n       storage_bench sha256 FILE\n", stderr);
  return 2;
}

int sha256(const char* file) {
  auto opened = platform::systemFileSystem().openRegularFile(file);
  Sha256 hasher;
  platform::PageBuffer buffer(engine::duplicate_search::readBufferBytes);
  const auto digest =
      opened ? engine::duplicate_search::digestOfFile(hasher, *opened, buffer.bytes()) : std::nullopt;
  if (!digest) {
    std::fprintf(stderr, "cannot hash %s\n", file);
    return 1;
  }
  std::printf("SHA2-256(%s)= %s\n", file, Sha256::hex(*digest).c_str());
  return 0;
}

// A folder for the run's defaults store and Trash, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/storage-bench-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    if (!path_.empty()) (void)platform::systemFileSystem().removeTree(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "sha256") return sha256(argv[2]);
  if (argc < 3 || argc > 4) return usage();
  const std::filesystem::path home = std::filesystem::absolute(argv[1]);
  const std::string_view operation = argv[2];
  const bool serial = argc == 4 && std::string_view(argv[3]) == "--serial";
  if (argc == 4 && !serial) return usage();

  const auto& fs = platform::systemFileSystem();
  ScratchFolder scratch;
  if (scratch.path().empty()) return 1;
  platform::testing::FakeEnvironment env(home);
  env.setNow(std::chrono::system_clock::now());
  env.setDataHome(scratch.path() / "data");
  env.setConfigHome(scratch.path() / "config");
  platform::DefaultsStore defaults(fs, scratch.path() / "defaults.json");
  platform::FreedesktopTrash trash(fs, env);
  platform::testing::RecordingAuditLog log;
  engine::StorageScanner scanner(fs, env, defaults, trash, log,
                                 serial ? engine::ScanStrategy::serial : engine::ScanStrategy::parallel);

  std::string out;
  if (operation == "top") {
    const auto result = scanner.largestTopLevelFolders(std::numeric_limits<std::size_t>::max());
    for (const auto& folder : result.folders) out += std::to_string(folder.sizeBytes) + '\t' + folder.url.string() + '\n';
  } else if (operation == "large") {
    for (const auto& file : scanner.largestFiles(engine::StorageScanner::defaultMinSizeBytes,
                                                 std::numeric_limits<std::size_t>::max())) {
      out += std::to_string(file.sizeBytes) + '\t' + file.urlText() + '\n';
    }
  } else if (operation == "dups") {
    // Written as it goes: a copy of the whole output would add to the peak memory measured.
    for (const auto& group : scanner.findDuplicates(std::numeric_limits<std::int64_t>::max(), {})) {
      for (const auto& file : group.files) {
        std::fwrite(file.urlText().data(), 1, file.urlText().size(), stdout);
        std::fputc('\n', stdout);
      }
      std::fputc('\n', stdout);
    }
  } else {
    return usage();
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// Moves to the Trash, for timing against gio trash, trash-put and mv (see run-trash-bench.sh).
//
//   trash_bench make FOLDER N [--folders]        makes N entries in FOLDER: files of one byte, or
//                                                folders holding one such file each
//   trash_bench move HOME FOLDER [--one-by-one]  moves every entry of FOLDER into the Trash of the
//                                                home HOME (HOME/.local/share/Trash) or of the
//                                                disk FOLDER lies on, in batches or one by one
//   trash_bench clean HOME                       scans HOME's junk in the Linux layout and cleans
//                                                every item it finds as Smart Clean does: the scan
//                                                coordinator, its gate, the clean log and the
//                                                cleanup history
//   trash_bench scan HOME                        only the scan of `clean`: what the clean alone
//                                                costs is `clean` less this
//
// `move` and `clean` print what moved and how long the moves took, by the wall clock and in
// processor time, the listing or the scan left out.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleaning/cleanup_history_store.h"
#include "engine/cleaning/cleanup_recording.h"
#include "engine/cleaning/junk_scanner.h"
#include "engine/cleaning/scan_coordinator.h"
#include "engine/common/location_profile.h"
#include "platform/freedesktop/freedesktop_trash.h"
#include "platform/linux/journal_audit_log.h"
#include "platform/paths.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace morvantide;
using Clock = std::chrono::steady_clock;

int usage() {
  std::fprintf(stderr,
               "usage: trash_bench make FOLDER N [--folders]\n"
               "       trash_bench move HOME FOLDER [--one-by-one]\n"
               "       trash_bench clean HOME\n"
               "       trash_bench scan HOME\n");
  return 2;
}

// When the moves began, by the wall clock and by the processor time this process has used.
struct Start {
  Clock::time_point wall = Clock::now();
  std::clock_t processor = std::clock();
};

void report(std::size_t moved, std::size_t asked, const Start& start) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start.wall).count();
  // On a machine shared with other work the processor time varies less than the wall time.
  const double processor = static_cast<double>(std::clock() - start.processor) / CLOCKS_PER_SEC;
  std::printf("moved %zu of %zu in %.3f s (%.0f a second), %.3f s of processor time\n", moved, asked, seconds,
              seconds > 0 ? static_cast<double>(moved) / seconds : 0.0, processor);
}

int make(const fs::path& folder, long count, bool folders) {
  for (long i = 0; i < count; ++i) {
    const auto name = folder / ("entry-" + std::to_string(i));
    testing::writeFile(folders ? name / "data" : name, "x");
  }
  return 0;
}

int move(const fs::path& home, const fs::path& folder, bool oneByOne) {
  platform::testing::FakeEnvironment env(home);
  const auto& files = platform::systemFileSystem();
  platform::FreedesktopTrash trash(files, env);
  // The entries as a scan shows them, their folder opened once.
  std::vector<platform::ShownEntry> entries;
  const auto opened = files.openFolder(folder);
  if (!opened) return 1;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const auto name = entry.path().filename().string();
    if (const auto status = files.statusIn(*opened, name)) {
      entries.push_back({folder, name, platform::EntryIdentity::of(*status)});
    }
  }
  std::size_t moved = 0;
  const Start start;
  if (oneByOne) {
    for (const auto& entry : entries) moved += trash.moveToTrash(entry) ? 1 : 0;
  } else {
    trash.moveEachToTrash(entries, [&](std::size_t, const Result<fs::path>& result) { moved += result ? 1 : 0; });
  }
  report(moved, entries.size(), start);
  return moved == entries.size() ? 0 : 1;
}

int clean(const fs::path& home, bool scanOnly) {
  platform::testing::FakeEnvironment env(home);
  // Items are offered only once nothing in them changed for a while.
  env.setNow(std::chrono::system_clock::now() + std::chrono::hours(48));
  const auto& fs = platform::systemFileSystem();
  platform::testing::FakeHeldFileProbe held;
  platform::FreedesktopTrash trash(fs, env);
  engine::JunkScanner scanner(fs, env, trash, held, engine::linuxLayout());
  platform::JournalAuditLog log;
  engine::ScanCoordinator coordinator(scanner, env, log);
  engine::CleanupHistoryStore history(fs, env);
  const auto items = coordinator.junkScan({});
  if (scanOnly) {
    std::printf("found %zu\n", items.size());
    return 0;
  }
  const Start start;
  const auto result = engine::cleanAndRecord(coordinator, history, env, items, {}, "Smart Clean");
  const auto moved = items.size() - result.notMoved.size() - result.skipped.size();
  report(moved, items.size(), start);
  return moved == items.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "make") {
    return make(args[1], std::atol(std::string(args[2]).c_str()), args.size() > 3 && args[3] == "--folders");
  }
  if (args.size() >= 3 && args[0] == "move") {
    return move(platform::standardPath(args[1]), platform::standardPath(args[2]),
                args.size() > 3 && args[3] == "--one-by-one");
  }
  if (args.size() == 2 && (args[0] == "clean" || args[0] == "scan")) {
    return clean(platform::standardPath(args[1]), args[0] == "scan");
  }
  return usage();
}

// A junk scan of a generated fixture home, so that changes to the scanner, the walker or the
// overlap rules can be compared run to run.
//
//   junk_scan_bench [benchmark flags]           generated homes at three scales
//   junk_scan_bench --home=PATH [flags]         also scans an existing home folder (read only) in
//                                               the Mac and in the Linux layout
//   junk_scan_bench --home=PATH --once=LAYOUT   one deep scan of it in LAYOUT (macos or linux),
//                                               printing what it found: for timing whole runs
//   junk_scan_bench --home=PATH --once=LAYOUT --list
//                                               the same, with every item found (size and path),
//                                               in path order: for comparing what two builds offer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/cleaning/junk_scanner.h"
#include "engine/common/location_profile.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/temp_dir.h"
#include "platform/freedesktop/freedesktop_trash.h"

namespace {

namespace fs = std::filesystem;
using namespace morvantide;

// Deterministic sizes: the same fixture on every run.
class Sizes {
 public:
  std::int64_t next(std::int64_t low, std::int64_t high) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return low + static_cast<std::int64_t>((state_ >> 33) % static_cast<std::uint64_t>(high - low + 1));
  }

 private:
  std::uint64_t state_ = 42;
};

// Fills `folder` with `files` files spread over nested folders, a tenth of them hidden.
void fillTree(const fs::path& folder, int files, Sizes& sizes) {
  for (int i = 0; i < files; ++i) {
    const auto sub = folder / ("d" + std::to_string(i % 7)) / ("e" + std::to_string(i % 3));
    const std::string name = (i % 10 == 0 ? ".f" : "f") + std::to_string(i);
    testing::writeFileOfSize(sub / name, sizes.next(200, 24'000));
  }
}

// A home in the macOS layout with every kind of root the scanner walks, about 1,300 files per
// unit of scale.
struct FixtureHome {
  explicit FixtureHome(int scale) {
    Sizes sizes;
    const auto library = home() / "Library";
    for (int app = 0; app < 20 * scale; ++app) {
      fillTree(library / "Caches" / ("com.example.app" + std::to_string(app)), 30, sizes);
    }
    testing::writeFileOfSize(library / "Caches/.DS_Store", 6148);
    fillTree(library / "Caches/Google/Chrome/Default", 40 * scale, sizes);
    fillTree(library / "Caches/Google/Chrome/Profile 1", 20 * scale, sizes);
    fillTree(library / "Caches/com.apple.Safari/WebKitCache", 40 * scale, sizes);
    fillTree(library / "Caches/Homebrew/downloads", 10 * scale, sizes);
    fillTree(library / "Caches/Microsoft Edge/Default", 20 * scale, sizes);
    fillTree(library / "Caches/CocoaPods", 20 * scale, sizes);
    for (int log = 0; log < 30 * scale; ++log) {
      testing::writeFileOfSize(library / "Logs" / ("app" + std::to_string(log) + ".log"), sizes.next(100, 90'000));
    }
    for (int project = 0; project < 2 * scale; ++project) {
      fillTree(library / "Developer/Xcode/DerivedData" / ("Project" + std::to_string(project)), 150, sizes);
    }
    fillTree(library / "Developer/Xcode/Archives/2026-03-01", 20 * scale, sizes);
    fillTree(library / "Application Support/Firefox/Profiles/abc.default/cache2", 40 * scale, sizes);
    testing::writeFile(library / "Application Support/Firefox/Profiles/profiles.ini", "[General]\n");
    fillTree(home() / ".npm/_cacache", 100 * scale, sizes);
    fillTree(home() / ".cache/pip", 30 * scale, sizes);
    fillTree(home() / ".cache/yarn", 30 * scale, sizes);
    fillTree(dir.path() / "tmp", 30 * scale, sizes);
    testing::makeSymlink(home() / ".npm", library / "Caches/npm-link");
    // Content the scan must not walk.
    fillTree(home() / "Documents", 100 * scale, sizes);
  }

  fs::path home() const { return dir.path() / "home"; }
  std::string temporary() const { return (dir.path() / "tmp").string() + "/"; }

  testing::TempDir dir;
};

// A deep scan's item count and total size, and the items of the last scan.
struct Found {
  std::size_t items = 0;
  std::int64_t bytes = 0;
  std::vector<engine::CleanableItem> list;
};

// Deep scans of `home` in `layout`, as many as `scanAgain` asks for; nothing is ever cleaned.
Found scan(const fs::path& home, std::optional<std::string> temporary, const engine::LocationProfile& layout,
           const std::function<bool()>& scanAgain) {
  platform::testing::FakeEnvironment env(home);
  env.setTemporaryDirectory(std::move(temporary));
  platform::FreedesktopTrash trash(platform::systemFileSystem(), env);
  const platform::testing::FakeHeldFileProbe held;
  engine::JunkScanner scanner(platform::systemFileSystem(), env, trash, held, layout);
  Found found;
  while (scanAgain()) {
    auto items = scanner.scan(false, true);
    found = {items.size(), 0, {}};
    for (const auto& item : items) found.bytes += item.sizeBytes;
    benchmark::DoNotOptimize(found.bytes);
    found.list = std::move(items);
  }
  return found;
}

void runScans(benchmark::State& state, const fs::path& home, std::optional<std::string> temporary,
              const engine::LocationProfile& layout = engine::macOSLayout()) {
  const auto found = scan(home, std::move(temporary), layout, [&] { return state.KeepRunning(); });
  state.counters["items"] = static_cast<double>(found.items);
  state.counters["MiB"] = static_cast<double>(found.bytes) / (1024.0 * 1024.0);
}

const engine::LocationProfile* layoutNamed(std::string_view name) {
  if (name == "macos") return &engine::macOSLayout();
  if (name == "linux") return &engine::linuxLayout();
  return nullptr;
}

void BM_JunkScanGeneratedHome(benchmark::State& state) {
  // Built once per scale, outside the timed loop.
  static std::map<int, std::unique_ptr<FixtureHome>> homes;
  auto& fixture = homes[static_cast<int>(state.range(0))];
  if (!fixture) fixture = std::make_unique<FixtureHome>(static_cast<int>(state.range(0)));
  runScans(state, fixture->home(), fixture->temporary());
}
BENCHMARK(BM_JunkScanGeneratedHome)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  std::optional<fs::path> home;
  std::optional<std::string> once;
  bool list = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--home=", 7) == 0) {
      home = argv[i] + 7;
    } else if (std::strncmp(argv[i], "--once=", 7) == 0) {
      once = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (once) {
    const auto* layout = layoutNamed(*once);
    if (!home || layout == nullptr) {
      std::fprintf(stderr, "usage: %s --home=PATH --once=macos|linux [--list]\n", argv[0]);
      return 2;
    }
    bool first = true;
    const auto found = scan(*home, std::nullopt, *layout, [&] { return std::exchange(first, false); });
    std::printf("%zu items, %lld bytes\n", found.items, static_cast<long long>(found.bytes));
    if (list) {
      auto items = found.list;
      std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
      for (const auto& item : items) {
        std::printf("%lld\t%s\n", static_cast<long long>(item.sizeBytes), item.url.lexically_relative(*home).c_str());
      }
    }
    return 0;
  }
  if (home) {
    for (const auto* name : {"macos", "linux"}) {
      benchmark::RegisterBenchmark((std::string("BM_JunkScanExistingHome/") + name).c_str(),
                                   [home, layout = layoutNamed(name)](benchmark::State& state) {
                                     runScans(state, *home, std::nullopt, *layout);
                                   })
          ->Unit(benchmark::kMillisecond);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

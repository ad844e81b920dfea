// A junk scan of a generated fixture home, so that changes to the scanner, the walker or the
// overlap rules can be compared run to run.
//
//   junk_scan_bench [benchmark flags]           generated homes at three scales
//   junk_scan_bench --home=PATH [flags]         also scans an existing home folder (read only)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/cleaning/junk_scanner.h"
#include "platform/testing/fake_environment.h"
#include "platform/testing/fake_held_file_probe.h"
#include "support/temp_dir.h"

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

void runScans(benchmark::State& state, const fs::path& home, std::optional<std::string> temporary) {
  platform::testing::FakeEnvironment env(home);
  env.setTemporaryDirectory(std::move(temporary));
  platform::FreedesktopTrash trash(platform::systemFileSystem(), env);  // never used: nothing is cleaned
  const platform::testing::FakeHeldFileProbe held;
  engine::JunkScanner scanner(platform::systemFileSystem(), env, trash, held);
  std::size_t items = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const auto found = scanner.scan(false, true);
    items = found.size();
    bytes = 0;
    for (const auto& item : found) bytes += item.sizeBytes;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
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
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--home=", 7) == 0) {
      const fs::path home = argv[i] + 7;
      benchmark::RegisterBenchmark("BM_JunkScanExistingHome", [home](benchmark::State& state) {
        runScans(state, home, std::nullopt);
      })->Unit(benchmark::kMillisecond);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

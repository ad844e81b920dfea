// Shreds the files named on the command line with the File Shredder, as the File Shredder screen
// does, so that its whole-process time can be set beside `shred -n 3 -u` (bench/run-shred-bench.sh):
//
//   shred_bench FILE...
//
// Prints the files that were not shredded, one a line, and exits with 1 when there are any.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/storage/file_shredder.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: shred_bench FILE...\n", stderr);
    return 2;
  }
  const auto& fs = morvantide::platform::systemFileSystem();
  // Each path taken as it really lies, as the screen takes a chosen one.
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) files.push_back(morvantide::platform::physicalPath(fs, argv[i]));
  const morvantide::engine::FileShredder shredder(fs);
  const auto failed = shredder.shred(files);
  for (const auto& path : failed) std::printf("%s\n", path.c_str());
  return failed.empty() ? 0 : 1;
}

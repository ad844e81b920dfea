#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace morvantide::testing {

// The shape of a random fixture tree (see buildFixtureTree). The same shape builds the same tree.
struct FixtureTreeShape {
  unsigned seed = 1;
  // The folders directly in the root; each also gets a few chains of nested folders.
  std::vector<std::string> tops{"Desktop", "Documents", "Downloads", "Pictures", "Movies",
                                "Music",   "Library",   ".hidden",   "Projects"};
  // The names nested folders are made of: they sort differently by bytes and as paths ("a b"
  // before "a/x"), and include hidden and cache folders.
  std::vector<std::string> folderNames{"a", "a b", "a-b", "B", "Caches", "cache", "Caches2", "x.y", "\xc3\xa9", ".git"};
  // Files placed at random: new contents, copies of earlier ones, second names (hard links) of
  // earlier files, and decoys that differ from an earlier content in its first, last or a middle
  // byte.
  int files = 1'000;
  // The lengths new contents are drawn from; those of 1 MiB and more are mostly cut short, to
  // keep the tree small. By default the edges of the parallel hashing's reads: 4,096 bytes read
  // first, and 4,096 last from 1 MiB on.
  std::vector<std::int64_t> lengths{1,      2,         3,         100,       4'095,    4'096, 4'097,
                                    8'193,  65'536,    200'000,   (1 << 20) - 1, 1 << 20, (1 << 20) + 4'097};
  // When not 0: three very large copies of this length, sparse so that they cost no writing, in the
  // first three top folders, and a decoy of them in the fourth.
  std::int64_t sparseLength = 0;
};

// Builds a tree below `root` to check walks and the duplicate search on: the files of `shape`,
// and beside them an empty file in every top folder, a symbolic link to a file, one to a folder
// and one to that link, and a FIFO.
void buildFixtureTree(const std::filesystem::path& root, const FixtureTreeShape& shape);

}  // namespace morvantide::testing

// A duplicate search hands out its copies by the ten thousand: a result file must cost the text of
// its path and no parsed path beside it, while still giving its path out whole.
#include "engine/storage/storage_results.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace morvantide::engine {
namespace {

std::size_t heapInUse() { return mallinfo2().uordblks; }

TEST(LargeFileTest, CostsItsPathsTextAndGivesThePathOut) {
  // Seven components, each a parsed path of its own in a std::filesystem::path.
  const std::string folder = "/home/user/Pictures/2019/Summer holiday/Day 3/";
  std::vector<std::string> paths;
  for (int i = 0; i < 2000; ++i) paths.push_back(folder + "IMG_" + std::to_string(100000 + i) + ".jpg");
  std::vector<LargeFile> files;
  files.reserve(paths.size());
  files.emplace_back(paths.front(), 1);  // the first random id may set up its source

  const std::size_t before = heapInUse();
  for (std::size_t i = 1; i < paths.size(); ++i) files.emplace_back(paths[i], 1);
  const std::size_t perFile = (heapInUse() - before) / (paths.size() - 1);

  // The text's own allocation, with the allocator's header and rounding.
  EXPECT_LE(perFile, paths.front().size() + 32);
  EXPECT_EQ(files.back().url(), std::filesystem::path(paths.back()));
  EXPECT_EQ(files.back().urlText(), paths.back());
  EXPECT_EQ(files.back().name(), "IMG_101999.jpg");
}

}  // namespace
}  // namespace morvantide::engine

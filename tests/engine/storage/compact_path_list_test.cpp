// The path list keeps its text in blocks: every path must read back whole wherever it falls, at
// a block's start, end or across the point where one fills up, and whatever the list reserved.
#include "engine/storage/compact_path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace morvantide::engine {
namespace {

// Paths of many lengths (empty, one byte, longer than any block) in an order that fills blocks
// at odd points.
std::vector<std::string> mixedPaths() {
  std::vector<std::string> paths;
  for (int i = 0; i < 5000; ++i) {
    paths.push_back("/home/u/Documents/" + std::string(static_cast<std::size_t>(i * 37 % 300), 'a' + i % 26) +
                    std::to_string(i));
  }
  paths.insert(paths.begin() + 10, "");
  paths.insert(paths.begin() + 20, "/");
  paths.insert(paths.begin() + 3000, std::string(3 * 1024 * 1024, 'x'));  // longer than the largest block
  return paths;
}

std::vector<std::string> texts(const CompactPathList& list) {
  std::vector<std::string> out;
  for (std::string_view text : list) out.emplace_back(text);
  return out;
}

TEST(CompactPathListTest, EveryPathReadsBackWholeWithOrWithoutReserving) {
  const auto paths = mixedPaths();
  std::size_t textBytes = 0;
  for (const auto& path : paths) textBytes += path.size();

  CompactPathList grown;
  CompactPathList reserved;
  reserved.reserve(paths.size(), textBytes);
  CompactPathList reservedLate;  // a reserve after some paths starts a block of its own
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i == 7) reservedLate.reserve(paths.size(), textBytes);
    const std::string_view path = paths[i];
    grown.push_back(path);
    reserved.push_back(path);
    reservedLate.push_back(path);
  }

  EXPECT_EQ(texts(grown), paths);
  EXPECT_EQ(texts(reserved), paths);
  EXPECT_EQ(texts(reservedLate), paths);
  EXPECT_EQ(grown.path(4999), std::filesystem::path(paths[4999]));
  // Lists are equal by their paths, however their text is laid out.
  EXPECT_EQ(grown, reserved);
  EXPECT_EQ(grown, reservedLate);
  reserved.push_back(std::string_view("/one/more"));
  EXPECT_NE(grown, reserved);
}

}  // namespace
}  // namespace morvantide::engine

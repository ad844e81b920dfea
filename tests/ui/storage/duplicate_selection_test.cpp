#include "ui/storage/duplicate_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvantide::ui::duplicates {
namespace {

DuplicateGroup groupOf(const std::vector<std::string>& paths) {
  std::vector<LargeFile> files;
  for (const auto& path : paths) files.emplace_back(path, 100);
  return DuplicateGroup(std::move(files));
}

TEST(OrganizationScore, CountsMessyAndTidyWordsOnceTheCopyMarkOnceAndTheDepth) {
  const struct {
    const char* path;
    int score;
  } cases[] = {
      {"/Users/me/Desktop/a.txt", 1},                    // -3 "desktop/", 4 components
      {"/Users/me/Documents/Projects/a.txt", 9},         // +2 +2, 5 components
      {"/Users/me/Downloads/a (1).txt", -1},             // -3, -2 for "(1)", 4
      {"/Users/me/Downloads/a copy (1).txt", -1},        // the copy mark counts once
      {"/Users/me/Music/Templates/x.mp3", 4},            // +2 "music", -3 "temp" in the word, 5
      {"/Users/me/Documents/desktop.png", 6},            // no slash after "desktop"
      {"/Users/me/Documents/Pictures/beach.jpg", 9},     // +2 +2, 5
      {"/home/me/DOWNLOADS/Untitled.TXT", -2},           // lower-cased: -3 -3, 4
      {"/home/me/Downloads/downloads/a.txt", 2},         // a word counts once: -3, 5
      {"/home/me/a().txt", 3},                           // no digits in the parentheses
      {"/home/me/report(12).pdf", 1},                    // -2, 3
      {"/home//me/./a.txt", 4},                          // empty components do not count
  };
  for (const auto& c : cases) EXPECT_EQ(organizationScore(c.path), c.score) << c.path;
}

TEST(BestCopy, TheHighestScoreWinsAndOfEqualScoresTheFirst) {
  const struct {
    std::vector<std::string> paths;
    std::string best;
  } cases[] = {
      {{"/home/me/Desktop/a.txt", "/home/me/Documents/a.txt"}, "/home/me/Documents/a.txt"},
      // Equal scores: the first file of the group.
      {{"/home/me/Documents/b.txt", "/home/me/Pictures/b.txt"}, "/home/me/Documents/b.txt"},
      {{"/home/me/Desktop/c.txt", "/home/me/Pictures/c.txt", "/home/me/Movies/c.txt"}, "/home/me/Pictures/c.txt"},
  };
  for (const auto& c : cases) {
    const auto group = groupOf(c.paths);
    ASSERT_NE(bestCopy(group), nullptr);
    EXPECT_EQ(bestCopy(group)->urlText(), c.best);
  }
  EXPECT_EQ(bestCopy(DuplicateGroup({})), nullptr);
}

}  // namespace
}  // namespace morvantide::ui::duplicates

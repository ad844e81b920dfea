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

std::vector<std::string> pathsOf(const DuplicateGroup& group) {
  std::vector<std::string> paths;
  for (const auto& file : group.files) paths.push_back(file.url.string());
  return paths;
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
    EXPECT_EQ(bestCopy(group)->url.string(), c.best);
  }
  EXPECT_EQ(bestCopy(DuplicateGroup({})), nullptr);
}

TEST(SmartSelect, SelectsEveryCopyButEachGroupsBest) {
  const std::vector<DuplicateGroup> groups{
      groupOf({"/home/me/Desktop/a.txt", "/home/me/Documents/a.txt", "/home/me/Downloads/a.txt"}),
      groupOf({"/home/me/Pictures/b.jpg", "/home/me/Pictures/b copy.jpg"}),
  };
  const auto selection = smartSelect(groups);
  EXPECT_EQ(selection, (Selection{groups[0].files[0].id, groups[0].files[2].id, groups[1].files[1].id}));
  EXPECT_TRUE(smartSelect({}).empty());
}

TEST(CopiesToMove, NeverTakesAGroupsBestCopyWhateverIsSelected) {
  const std::vector<DuplicateGroup> groups{
      groupOf({"/home/me/Desktop/a.txt", "/home/me/Documents/a.txt", "/home/me/Downloads/a.txt"}),
      groupOf({"/home/me/Pictures/b.jpg", "/home/me/Desktop/b.jpg"}),
  };
  // Every file, best copies included.
  Selection everything;
  for (const auto& group : groups) {
    for (const auto& file : group.files) everything.insert(file.id);
  }
  const auto copies = copiesToMove(groups, everything);
  std::vector<std::string> moved;
  for (const auto& copy : copies) moved.push_back(copy.file.url.string());
  EXPECT_EQ(moved, (std::vector<std::string>{"/home/me/Desktop/a.txt", "/home/me/Downloads/a.txt",
                                             "/home/me/Desktop/b.jpg"}));
  EXPECT_EQ(copies[0].kept, std::vector<std::filesystem::path>{"/home/me/Documents/a.txt"});
  EXPECT_EQ(copies[2].kept, std::vector<std::filesystem::path>{"/home/me/Pictures/b.jpg"});

  // What stays unselected stays with the best copy; an empty selection moves nothing.
  const auto one = copiesToMove(groups, Selection{groups[0].files[0].id});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].kept,
            (std::vector<std::filesystem::path>{"/home/me/Documents/a.txt", "/home/me/Downloads/a.txt"}));
  EXPECT_TRUE(copiesToMove(groups, {}).empty());
}

TEST(WithoutFiles, DropsGroupsLeftWithOneFileAndRenewsTheOthers) {
  const std::vector<DuplicateGroup> groups{
      groupOf({"/h/Desktop/a", "/h/Documents/a", "/h/Downloads/a"}),
      groupOf({"/h/Pictures/b", "/h/Desktop/b"}),
      groupOf({"/h/Music/c", "/h/Movies/c"}),
  };
  const auto rebuilt = withoutFiles(groups, Selection{groups[0].files[1].id, groups[1].files[1].id});
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_EQ(pathsOf(rebuilt[0]), (std::vector<std::string>{"/h/Desktop/a", "/h/Downloads/a"}));
  EXPECT_EQ(pathsOf(rebuilt[1]), (std::vector<std::string>{"/h/Music/c", "/h/Movies/c"}));
  EXPECT_NE(rebuilt[0].id, groups[0].id);
  EXPECT_NE(rebuilt[1].id, groups[2].id);
  EXPECT_EQ(rebuilt[0].files[0].id, groups[0].files[0].id);
  EXPECT_EQ(totalWasted(rebuilt), 200);
}

}  // namespace
}  // namespace morvantide::ui::duplicates

/*
 * Tests DuplicateList, which flattens duplicate groups into one numbered run of files, picks each
 * group's best copy, and turns a selection into a move plan and then a post-move list. The helpers
 * build groups from paths and render a list back as nested path strings, marking best copies with
 * " *" and notes with " !" plus the fate number and reason. The tests check indexing and wasted
 * bytes, that a plan never moves a best copy, and how afterMove drops moved files, emptied groups
 * and notes.
 */
#include "ui/storage/duplicate_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvantide::ui {
namespace {

using engine::CopyFate;

engine::DuplicateGroup groupOf(const std::vector<std::string>& paths, std::int64_t length = 100) {
  std::vector<engine::LargeFile> files;
  for (const auto& path : paths) files.emplace_back(path, length);
  // Each file gets the same length, and the digest's first byte is the path count, so the two
  // three-file groups share digest {3}. That lets a test check that a digest is carried through
  // rather than recomputed.
  return engine::DuplicateGroup(std::move(files), Sha256::Digest{static_cast<std::uint8_t>(paths.size())});
}

std::vector<std::string> texts(const engine::CompactPathList& paths) {
  return {paths.begin(), paths.end()};
}

// The groups of a list as paths, each marked with its note where it has one.
std::vector<std::vector<std::string>> shown(const DuplicateList& list) {
  std::vector<std::vector<std::string>> groups;
  for (std::size_t group = 0; group < list.groupCount(); ++group) {
    auto& files = groups.emplace_back();
    // Files of one group are the contiguous indexes from firstFile(group) up to firstFile(group) +
    // filesIn(group).
    for (std::size_t file = list.firstFile(group); file < list.firstFile(group) + list.filesIn(group); ++file) {
      std::string text(list.path(file));
      if (list.isBestCopy(file)) text += " *";
      if (const auto note = list.note(file)) {
        text += " !" + std::to_string(static_cast<int>(note->fate));
        if (note->why) text += " " + std::string(engine::rawValue(*note->why));
      }
      files.push_back(text);
    }
  }
  return groups;
}

class DuplicateListTest : public ::testing::Test {
 protected:
  // Best copies: Documents/a (a tidy folder), Pictures/b, Music/c (the first of equal scores).
  const DuplicateList list{{
      groupOf({"/h/Desktop/a", "/h/Documents/a", "/h/Downloads/a"}, 1000),
      groupOf({"/h/Desktop/b", "/h/Pictures/b"}, 50),
      groupOf({"/h/Music/c", "/h/Movies/c", "/h/Movies/c2"}, 7),
  }};
};

TEST_F(DuplicateListTest, KeepsTheGroupsFilesInOrderWithEachGroupsBestCopy) {
  // 3 + 2 + 3 files across the three groups.
  EXPECT_EQ(list.fileCount(), 8u);
  EXPECT_EQ(shown(list), (std::vector<std::vector<std::string>>{{"/h/Desktop/a", "/h/Documents/a *", "/h/Downloads/a"},
                                                                {"/h/Desktop/b", "/h/Pictures/b *"},
                                                                {"/h/Music/c *", "/h/Movies/c", "/h/Movies/c2"}}));
  EXPECT_EQ(list.groupOf(0), 0u);
  // Index 4 is the second file of group 1: group 0 takes indexes 0–2 and Pictures/b is index 4.
  EXPECT_EQ(list.groupOf(4), 1u);
  EXPECT_EQ(list.groupOf(7), 2u);
  // Wasted bytes are length times the non-best copies: 1000 × (3 − 1) = 2000.
  EXPECT_EQ(list.wastedBytes(0), 2000);
  // 50 × 1 for the second group and 7 × 2 = 14 for the third.
  EXPECT_EQ(list.totalWasted(), 2000 + 50 + 14);
  // Every file except each group's best copy is selected: T F T | T F | F T T.
  EXPECT_EQ(list.smartSelection(), (DuplicateList::Selection{true, false, true, true, false, false, true, true}));
}

TEST_F(DuplicateListTest, AMovePlanNeverTakesABestCopyAndKeepsItFirstAmongThoseThatStay) {
  // Everything selected, best copies included; the second group not at all.
  const DuplicateList::Selection selected{true, true, true, false, false, true, false, true};
  // 2 from the first group, where the best copy is skipped, 0 from the second and 1 from the third
  // (Movies/c2); the selected best copy Music/c is not counted.
  EXPECT_EQ(list.movableCount(selected), 3u);
  const auto plan = list.movePlan(selected);
  // The second group has nothing selected, so it yields no plan entry and the plan has two
  // entries, not three.
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(texts(plan[0].copies), (std::vector<std::string>{"/h/Desktop/a", "/h/Downloads/a"}));
  EXPECT_EQ(texts(plan[0].kept), std::vector<std::string>{"/h/Documents/a"});
  EXPECT_EQ(plan[0].length, 1000);
  EXPECT_EQ(plan[0].digest, Sha256::Digest{3});
  EXPECT_EQ(texts(plan[1].copies), std::vector<std::string>{"/h/Movies/c2"});
  // Unselected Movies/c stays too, listed after the best copy.
  EXPECT_EQ(texts(plan[1].kept), (std::vector<std::string>{"/h/Music/c", "/h/Movies/c"}));
  EXPECT_TRUE(list.movePlan(DuplicateList::Selection(8, false)).empty());
}

TEST_F(DuplicateListTest, AfterAMoveWhatMovedLeavesAndWhatStayedSaysWhy) {
  const auto selected = list.smartSelection();
  // Plan order: Desktop/a, Downloads/a, Desktop/b, Movies/c, Movies/c2.
  const auto after = list.afterMove(selected, {{CopyFate::moved},
                                               {CopyFate::failed, engine::MoveFailureReason::diskFull},
                                               {CopyFate::moved},
                                               {CopyFate::keptCopyChanged},
                                               {CopyFate::notReached}});
  // Desktop/a moved and the diskFull failure stays with a note. The second group lost Desktop/b,
  // so its one remaining file is no longer a duplicate and the group is gone. Movies/c2 was
  // notReached and shows no note.
  EXPECT_EQ(shown(after),
            (std::vector<std::vector<std::string>>{
                {"/h/Documents/a *", "/h/Downloads/a !" + std::to_string(static_cast<int>(CopyFate::failed)) + " diskFull"},
                {"/h/Music/c *", "/h/Movies/c !" + std::to_string(static_cast<int>(CopyFate::keptCopyChanged)),
                 "/h/Movies/c2"}}));
  // The first group now has two files (1000 × 1); the third still has three (7 × 2).
  EXPECT_EQ(after.totalWasted(), 1000 + 14);
  // The first group's digest stays {3} even though it now holds two files.
  EXPECT_EQ(after.movePlan(after.smartSelection())[0].digest, Sha256::Digest{3});
  // A move that took everything it could leaves no group and no note.
  const auto emptied = list.afterMove(selected, std::vector<engine::CopyOutcome>(5, {CopyFate::moved}));
  // Moving every non-best copy leaves each group with one file, so every group is dropped.
  EXPECT_EQ(emptied.groupCount(), 0u);
  EXPECT_EQ(emptied.fileCount(), 0u);
}

}  // namespace
}  // namespace morvantide::ui

#include "app/kit/reveal_button.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/testing/recording_workspace.h"

namespace morvantide::app {
namespace {

TEST(RevealButton, AClickShowsItsOneItemInTheFileManager) {
  platform::testing::RecordingWorkspace workspace;
  RevealButton button(workspace, "/home/bob/Movies/Holiday 2024.mov");
  button.show();
  EXPECT_EQ(button.toolTip(), QStringLiteral("Show in File Manager"));
  EXPECT_TRUE(button.autoRaise());
  EXPECT_FALSE(button.icon().isNull());
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(workspace.revealed, (std::vector<Paths>{{"/home/bob/Movies/Holiday 2024.mov"},
                                                    {"/home/bob/Movies/Holiday 2024.mov"}}));
  EXPECT_TRUE(workspace.opened.empty());
  EXPECT_TRUE(workspace.openedFolders.empty());
}

}  // namespace
}  // namespace morvantide::app

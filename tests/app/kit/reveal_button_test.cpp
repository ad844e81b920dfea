/*
 * Tests a tool button that asks a recording workspace to reveal one path. Each click must add one
 * reveal request and open nothing else. When the workspace reports that nothing could show the
 * item, a plain-text message box named notShownMessage must appear in the parent window, giving
 * the path.
 */
#include "app/kit/reveal_button.h"

#include <gtest/gtest.h>

#include <QMessageBox>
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
  // Two clicks give two separate reveal requests, and each request is a list holding just the
  // button's one path; the requests are not merged.
  QTest::mouseClick(&button, Qt::LeftButton);
  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(workspace.revealed, (std::vector<Paths>{{"/home/bob/Movies/Holiday 2024.mov"},
                                                    {"/home/bob/Movies/Holiday 2024.mov"}}));
  EXPECT_TRUE(workspace.opened.empty());
  EXPECT_TRUE(workspace.openedFolders.empty());
}

// On a desktop without a file manager the request was dropped and only the terminal heard of it.
TEST(RevealButton, WhenNothingCouldShowTheItemTheWindowSaysSoAndWhereItIs) {
  platform::testing::RecordingWorkspace workspace;
  QWidget window;
  // The button is allocated on the heap with the window as its parent, so findChild on the window
  // can find the message box it creates, and so the button can be deleted on its own before the
  // window.
  auto* button = new RevealButton(workspace, "/home/bob/Movies/<b>Holiday</b>.mov", &window);
  window.show();
  QTest::mouseClick(button, Qt::LeftButton);
  // While the workspace still shows the item, a click creates no message box.
  EXPECT_EQ(window.findChild<QMessageBox*>(QStringLiteral("notShownMessage")), nullptr);
  workspace.showsNothing = true;
  QTest::mouseClick(button, Qt::LeftButton);
  auto* box = window.findChild<QMessageBox*>(QStringLiteral("notShownMessage"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), QStringLiteral("No file manager could show the item."));
  EXPECT_EQ(box->informativeText(), QStringLiteral("No file manager answered, and its folder could not be opened. "
                                                   "It is at /home/bob/Movies/<b>Holiday</b>.mov."));
  // Plain text format makes the tags in the path appear literally instead of being read as rich
  // text.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  // An answer that comes after the button is gone is dropped.
  delete button;
}

}  // namespace
}  // namespace morvantide::app

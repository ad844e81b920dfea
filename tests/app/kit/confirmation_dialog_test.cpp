/*
 * Checks askToConfirm, which opens a window-modal message box over a screen, returns it at once,
 * and calls the given action only when the confirm button is used. The first test covers both the
 * destructive and the plain form, checking text, details, icon, button role, and the default and
 * escape buttons, then dismisses the box with a key. The second test counts how often the action
 * runs, whether the box was already gone at that moment, and what happens when the screen is
 * deleted first.
 */
#include "app/kit/confirmation_dialog.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;

TEST(ConfirmationDialog, OpensWithoutWaitingWithCancelAsTheDefaultAndTheEscapeButton) {
  for (const bool destructive : {true, false}) {
    QWidget screen;
    screen.show();
    int confirmed = 0;
    // A QPointer lets the test see the box become null once it is deleted after closing.
    QPointer<QMessageBox> box = askToConfirm(
        &screen,
        {QStringLiteral("Shred 2 files?"), QStringLiteral("This cannot be undone."),
         {QStringLiteral("/home/bob/a.txt"), QStringLiteral("/home/bob/b.txt")}, QStringLiteral("Shred"), destructive},
        [&] { ++confirmed; });
    // The call has returned with the box open over the screen.
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), QStringLiteral("Shred 2 files?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("This cannot be undone."));
    EXPECT_EQ(box->detailedText(), QStringLiteral("/home/bob/a.txt\n/home/bob/b.txt"));
    auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("Shred"));
    EXPECT_EQ(box->buttonRole(confirm), destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    EXPECT_EQ(box->icon(), destructive ? QMessageBox::Warning : QMessageBox::Question);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));

    // Return and Escape both cancel.
    QTest::keyClick(box, destructive ? Qt::Key_Escape : Qt::Key_Return);
    // Escape for the destructive form and Return for the other both reach Cancel, since Cancel is
    // the default and the escape button. The box is deleted and the action never runs.
    processEvents();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(confirmed, 0);
  }
}

TEST(ConfirmationDialog, ConfirmingActsOnceAfterTheBoxHasClosedAndNeverForAScreenThatWentFirst) {
  auto* screen = new QWidget;
  screen->show();
  int confirmed = 0;
  bool boxGoneWhenActing = false;
  QPointer<QMessageBox> box;
  box = askToConfirm(screen, {QStringLiteral("Quit “Editor”?"), {}, {}, QStringLiteral("Quit"), false}, [&] {
    ++confirmed;
    // Records whether the box was already deleted or hidden when the action ran.
    boxGoneWhenActing = box.isNull() || !box->isVisible();
  });
  EXPECT_TRUE(box->detailedText().isEmpty());
  QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  processEvents();
  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(boxGoneWhenActing);

  // The screen is left between the click and the action: the action is dropped with it.
  box = askToConfirm(screen, {QStringLiteral("Move to Trash?"), {}, {}, QStringLiteral("Move"), false}, [&] {
    ++confirmed;
  });
  QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
  // The screen is deleted after the click but before events are processed, so the pending action
  // is dropped and the count stays at 1.
  delete screen;
  processEvents();
  EXPECT_EQ(confirmed, 1);
}

}  // namespace
}  // namespace morvantide::app

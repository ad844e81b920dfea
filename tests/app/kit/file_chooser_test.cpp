/*
 * Checks DialogFileChooser, which opens a window-modal QFileDialog named fileChooser over a parent
 * widget and passes the chosen paths to a callback after the dialog closes. openDialog runs
 * pending events and finds that dialog. The tests then fill in its file-name field, accept or
 * reject it as its buttons would, and run events again before reading what the callback received.
 * A choice whose parent screen is destroyed before those events run never reaches the callback.
 */
#include "app/kit/file_chooser.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include <optional>

#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

using morvantide::testing::processEvents;
using morvantide::testing::TempDir;
using Paths = std::vector<std::filesystem::path>;

// The chooser's open dialog over `parent`, waiting for the user.
QFileDialog* openDialog(QWidget& parent) {
  // The dialog opens without blocking, so events must run before it can be found and is visible.
  processEvents();
  auto* dialog = parent.findChild<QFileDialog*>(QStringLiteral("fileChooser"));
  if (dialog != nullptr) {
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  }
  return dialog;
}

TEST(DialogFileChooser, ChoosesSeveralExistingFilesAndNothingOnCancel) {
  TempDir folder;
  morvantide::testing::writeFile(folder / "one.txt", "1");
  morvantide::testing::writeFile(folder / "two words.txt", "2");
  DialogFileChooser chooser;
  QWidget screen;
  screen.show();
  std::vector<Paths> chosen;
  const auto record = [&](Paths files) { chosen.push_back(std::move(files)); };

  chooser.chooseFilesToOpen(&screen, QStringLiteral("Choose Files"), folder.path(), record);
  auto* dialog = openDialog(screen);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->directory().absolutePath().toStdString(), folder.path().string());
  // Two quoted names in the name field select both files, one of whose names contains a space.
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"one.txt\" \"two words.txt\""));
  static_cast<QDialog*>(dialog)->accept();  // as its button does
  EXPECT_TRUE(chosen.empty());  // handed over once the dialog has closed
  processEvents();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen.front(), (Paths{folder / "one.txt", folder / "two words.txt"}));

  chooser.chooseFilesToOpen(&screen, QStringLiteral("Choose Files"), folder.path(), record);
  dialog = openDialog(screen);
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  processEvents();
  // Rejecting passes nothing to the callback, so only the earlier choice is recorded.
  EXPECT_EQ(chosen.size(), 1u);
  EXPECT_EQ(screen.findChild<QFileDialog*>(), nullptr);  // closed dialogs are gone
}

TEST(DialogFileChooser, ProposesAPlainTextNameAndDropsTheChoiceOfAScreenThatWentFirst) {
  TempDir folder;
  DialogFileChooser chooser;
  std::optional<std::filesystem::path> chosen;
  {
    QWidget screen;
    screen.show();
    chooser.chooseSaveDestination(&screen, QStringLiteral("Export"), folder.path(),
                                  QStringLiteral("System Information.txt"),
                                  [&](std::filesystem::path file) { chosen = std::move(file); });
    auto* dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Plain text (*.txt)")});
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_EQ(name->text(), QStringLiteral("System Information.txt"));
    // A name typed without its extension gets it.
    name->setText(QStringLiteral("report"));
    static_cast<QDialog*>(dialog)->accept();  // as its button does
    processEvents();
    EXPECT_EQ(chosen, folder / "report.txt");

    chosen.reset();
    chooser.chooseSaveDestination(&screen, QStringLiteral("Export"), folder.path(), QStringLiteral("a.txt"),
                                  [&](std::filesystem::path file) { chosen = std::move(file); });
    dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    // The dialog is accepted inside the block, but its choice is passed on only when events run,
    // and the screen is destroyed at the closing brace before that.
    static_cast<QDialog*>(dialog)->accept();  // as its button does
  }  // the screen goes before the choice is handed over
  processEvents();
  // With the screen gone, the pending choice is dropped and nothing is stored.
  EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
}  // namespace morvantide::app

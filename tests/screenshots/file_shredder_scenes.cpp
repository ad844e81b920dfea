// The File Shredder: empty, with three chosen files and its question, and after the shred, which
// refuses the file that has a second name.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// Chooses the fixture's drafts in the file dialog, as a user would.
bool chooseDrafts(Tour& tour) {
  if (!tour.click(QStringLiteral("chooseFilesButton"))) return false;
  if (!tour.waitFor(QStringLiteral("fileChooser"))) return false;
  auto* dialog = tour.find<QFileDialog>(QStringLiteral("fileChooser"));
  dialog->setDirectory(QDir::home().filePath(QStringLiteral("Documents/Drafts")));
  tour.settle(200);
  // Typed into the dialog's name field, several names in quotes, as the dialog takes them.
  auto* names = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (names == nullptr) return false;
  names->setText(QStringLiteral("\"old-tax-draft.txt\" \"scratch notes.txt\" \"shared.log\""));
  static_cast<QDialog*>(dialog)->accept();
  return tour.waitFor(QStringLiteral("shredList"));
}

bool empty(Tour& tour) {
  tour.show(app::SidebarSection::fileShredder);
  return tour.capture(QStringLiteral("file-shredder-empty"));
}

bool chosen(Tour& tour) {
  tour.show(app::SidebarSection::fileShredder);
  if (!chooseDrafts(tour) || !tour.capture(QStringLiteral("file-shredder-chosen"))) return false;
  if (!tour.click(QStringLiteral("shredButton")) || !tour.waitFor(QStringLiteral("confirmationDialog"))) return false;
  const bool captured = tour.capture(QStringLiteral("file-shredder-question"),
                                     tour.find<QMessageBox>(QStringLiteral("confirmationDialog")));
  return tour.click(QStringLiteral("cancelButton")) && captured;
}

bool shredded(Tour& tour) {
  tour.show(app::SidebarSection::fileShredder);
  if (!chooseDrafts(tour) || !tour.click(QStringLiteral("shredButton"))) return false;
  if (!tour.waitFor(QStringLiteral("confirmationDialog")) || !tour.click(QStringLiteral("confirmButton"))) return false;
  return tour.waitFor(QStringLiteral("shredResult")) && tour.capture(QStringLiteral("file-shredder-result"));
}

const bool registered = registerScene("file-shredder-empty", empty) && registerScene("file-shredder-chosen", chosen) &&
                        registerScene("file-shredder-result", shredded, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots

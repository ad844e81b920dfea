// File Recovery on the fixture home's Trash: the list under the aging banner, a restore the
// Desktop refuses, one that worked (the banner counting what is left), and the question before
// an entry is deleted for good.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/kit/elided_label.h"
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// Every scene here calls it first, so each works on a freshly built screen rather than one left by
// an earlier scene.
bool showList(Tour& tour) {
  tour.show(app::SidebarSection::fileRecovery);
  return tour.waitFor(QStringLiteral("trashList"));
}

// The button `name` of the row of the entry called `item`.
QPushButton* rowButton(Tour& tour, const QString& item, const QString& name) {
  // Matches the label's full text rather than what it displays, since an elided label may show a
  // cut name, then searches the label's parent for the named button.
  for (auto* label : tour.screen()->findChildren<app::ElidedLabel*>(QStringLiteral("itemName"))) {
    if (label->fullText() == item) return label->parentWidget()->findChild<QPushButton*>(name);
  }
  // No entry of that name gives null, which each caller turns into a failed scene.
  return nullptr;
}

bool list(Tour& tour) { return showList(tour) && tour.capture(QStringLiteral("file-recovery-list")); }

bool restoreRefused(Tour& tour) {
  if (!showList(tour)) return false;
  auto* restore = rowButton(tour, QStringLiteral("notes.txt"), QStringLiteral("restoreButton"));
  if (restore == nullptr) return false;
  // The scene waits straight for the action message, with no dialog expected in between.
  restore->click();
  return tour.waitFor(QStringLiteral("actionMessage")) && tour.capture(QStringLiteral("file-recovery-restore-refused"));
}

bool restored(Tour& tour) {
  if (!showList(tour)) return false;
  auto* banner = tour.screen()->findChild<QLabel*>(QStringLiteral("agingText"));
  auto* restore = rowButton(tour, QStringLiteral("Old Project"), QStringLiteral("restoreButton"));
  if (banner == nullptr || restore == nullptr) return false;
  // The banner's text before the restore: the wait below ends only when it differs, so the picture
  // shows the new total rather than the old one.
  const QString before = banner->text();
  restore->click();
  return tour.waitFor(QStringLiteral("actionMessage")) &&
         tour.waitUntil([&] { return banner->text() != before; }, QStringLiteral("the banner's new total")) &&
         tour.capture(QStringLiteral("file-recovery-restored"));
}

bool deleteQuestion(Tour& tour) {
  if (!showList(tour)) return false;
  auto* remove = rowButton(tour, QStringLiteral("Invoice March.pdf"), QStringLiteral("deleteForeverButton"));
  if (remove == nullptr) return false;
  remove->click();
  if (!tour.waitFor(QStringLiteral("confirmationDialog"))) return false;
  auto* box = tour.find<QMessageBox>(QStringLiteral("confirmationDialog"));
  const bool captured = tour.capture(QStringLiteral("file-recovery-delete-question"), box);
  // Cancel is clicked even when the capture failed, so the entry stays and the dialog does not
  // stay open over later scenes.
  return tour.click(QStringLiteral("cancelButton")) && captured;
}

// Only the restore is registered as changing the home, so it runs after the three others.
const bool registered = registerScene("file-recovery-list", list) &&
                        registerScene("file-recovery-restore-refused", restoreRefused) &&
                        registerScene("file-recovery-delete-question", deleteQuestion) &&
                        registerScene("file-recovery-restored", restored, SceneEffect::changesHome);

}  // namespace
}  // namespace morvantide::screenshots

// States the fixture home does not show by itself: a cache folder kept on another disk, as
// Settings' Scope and Smart Clean's header name it; the assistant answering from the readers of
// the Security screen.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

#include "app/settings_view.h"
#include "screenshots/scene_tour.h"

namespace morvantide::screenshots {
namespace {

// The cache folder as a link to another disk would make it.
std::vector<engine::ElsewhereFolder> cacheOnAnotherDisk(Tour& tour) {
  // Both scenes below wait for "/mnt/fast/cache" in the text, so this path must match theirs.
  const auto home = tour.app().services().environment().homeDirectory();
  return {{engine::BaseFolder::cache, home / ".cache", "/mnt/fast/cache"}};
}

bool settingsScopeElsewhere(Tour& tour) {
  // auto copies the app's screen services, so replacing foldersElsewhere affects only this form,
  // not the tour's window.
  auto services = tour.app().screenServices();
  const auto elsewhere = cacheOnAnotherDisk(tour);
  services.foldersElsewhere = [elsewhere] { return elsewhere; };
  // A standalone form outside the tour's window, sized by hand and destroyed when the scene
  // returns; capture is therefore given it as the target.
  app::SettingsView form(services);
  form.resize(760, 700);
  form.show();
  auto* scope = form.findChild<QWidget*>(QStringLiteral("scopeSection"));
  if (scope == nullptr) return false;
  form.ensureWidgetVisible(scope);
  auto* text = form.findChild<QLabel*>(QStringLiteral("scopeText"));
  // text is checked for null inside the wait, so a missing label ends in a timeout and a failed
  // scene rather than a crash.
  if (!tour.waitUntil([&] { return text != nullptr && text->text().contains("/mnt/fast/cache"); },
                      QStringLiteral("the scope's folders"))) {
    return false;
  }
  tour.settle();
  return tour.capture(QStringLiteral("settings-scope-cache-elsewhere"), &form);
}

bool smartCleanElsewhere(Tour& tour) {
  auto services = tour.app().screenServices();
  const auto elsewhere = cacheOnAnotherDisk(tour);
  services.foldersElsewhere = [elsewhere] { return elsewhere; };
  // A second main window on the changed services; the unique_ptr closes it when the scene returns.
  auto window = windowWith(tour, services, app::SidebarSection::smartClean);
  const auto listed = [&] {
    auto* subtitle = window->currentScreen()->findChild<QLabel*>(QStringLiteral("screenSubtitle"));
    // Visibility is required too, so a subtitle that exists but is still hidden does not end the
    // wait.
    return subtitle != nullptr && subtitle->isVisible() && subtitle->text().contains("/mnt/fast/cache");
  };
  if (!tour.waitUntil(listed, QStringLiteral("Smart Clean's results"))) return false;
  tour.settle();
  return tour.capture(QStringLiteral("smart-clean-cache-elsewhere"), window.get());
}

bool assistantEncryption(Tour& tour) {
  auto window = windowWith(tour, tour.app().screenServices(), app::SidebarSection::veskAssistant);
  auto* field = window->currentScreen()->findChild<QLineEdit*>(QStringLiteral("questionField"));
  if (field == nullptr) return false;
  // Each Return key press goes to the field after its text is set, once per question.
  for (const char* question : {"is my disk encrypted?", "is the firewall on?", "how much disk space is left?"}) {
    field->setText(QString::fromLatin1(question));
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Done once no message starts with "Reading"; a screen with no messages at all passes as well.
  if (!tour.waitUntil(
          [&] {
            for (auto* label : window->currentScreen()->findChildren<QLabel*>(QStringLiteral("messageText"))) {
              if (label->text().startsWith("Reading")) return false;
            }
            return true;
          },
          QStringLiteral("the readers' answers"))) {
    return false;
  }
  tour.settle();
  return tour.capture(QStringLiteral("system-vesk-encryption"), window.get());
}

// Separate flags, so a name already taken fails only its own registration.
const bool registeredScope = registerScene("settings-scope-cache-elsewhere", settingsScopeElsewhere);
const bool registeredSmartClean = registerScene("smart-clean-cache-elsewhere", smartCleanElsewhere);
const bool registeredAssistant = registerScene("system-vesk-encryption", assistantEncryption);

}  // namespace
}  // namespace morvantide::screenshots

/*
 * Maps each privacy category to its desktop's settings page and turns that into commands.
 * settingsPage looks the category up in a fixed table by desktop name; openCommands checks that
 * the page's desktop entry and program are installed and builds a direct command plus, where
 * systemd-run is found, one that runs it as a user service; openPage tries the service form before
 * the direct one. The two note functions build the screen's sentences.
 */
#include "ui/system/privacy_panes.h"

#include <QString>
#include <array>


namespace morvantide::ui::privacy_panes {
namespace {

// Each permission key must match one in kPages for the category to get a page.
constexpr std::array<Category, 7> kCategories{{
    {"Camera", "camera.fill", "camera"},
    {"Microphone", "mic.fill", "microphone"},
    {"Screen Sharing", "rectangle.inset.filled.badge.record", "screen"},
    {"Location", "location.fill", "location"},
    {"Notifications", "bell.fill", "notifications"},
    {"Background Apps", "gearshape.2.fill", "background"},
    {"Files and Folders", "folder.fill", "files"},
}};

// One table row: the desktop it applies to, the category it serves, and the one argument its
// program takes.
struct DesktopPage {
  std::string_view desktop;
  std::string_view permission;
  std::string_view program;
  std::string_view argument;
  std::string_view desktopFileId;
};

// The pages by desktop; a category that is not listed for a desktop has no page there.
constexpr std::array<DesktopPage, 11> kPages{{
    {"GNOME", "camera", "gnome-control-center", "camera", "gnome-camera-panel.desktop"},
    {"GNOME", "microphone", "gnome-control-center", "microphone", "gnome-microphone-panel.desktop"},
    {"GNOME", "screen", "gnome-control-center", "applications", "gnome-applications-panel.desktop"},
    {"GNOME", "location", "gnome-control-center", "location", "gnome-location-panel.desktop"},
    {"GNOME", "notifications", "gnome-control-center", "notifications", "gnome-notifications-panel.desktop"},
    {"GNOME", "background", "gnome-control-center", "applications", "gnome-applications-panel.desktop"},
    {"GNOME", "files", "gnome-control-center", "applications", "gnome-applications-panel.desktop"},
    {"KDE", "camera", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
    {"KDE", "microphone", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
    {"KDE", "notifications", "systemsettings", "kcm_notifications", "kcm_notifications.desktop"},
    {"KDE", "files", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
}};

// Compared through QString without letter case, so "gnome" matches "GNOME".
bool sameDesktop(std::string_view a, std::string_view b) {
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::span<const Category> categories() { return kCategories; }

std::optional<SettingsPage> settingsPage(const Category& category, const std::vector<std::string>& desktops) {
  // The user's desktops are the outer loop, so their order decides: for {"KDE", "GNOME"} camera
  // finds KDE's page, while screen sharing, which KDE lacks, finds GNOME's Applications page.
  for (const auto& desktop : desktops) {
    for (const auto& page : kPages) {
      if (sameDesktop(page.desktop, desktop) && page.permission == category.permission) {
        // The views point into the constant table, so the page stays valid as long as the program
        // runs.
        return SettingsPage{page.program, {page.argument}, page.desktopFileId};
      }
    }
  }
  return std::nullopt;
}

std::optional<OpenCommands> openCommands(const Category& category, const platform::DesktopSession& session) {
  const auto page = settingsPage(category, session.currentDesktops());
  // A listed page counts only when its desktop entry is installed and its program is found.
  if (!page || !session.hasDesktopEntry(page->desktopFileId)) return std::nullopt;
  const auto program = session.findProgram(page->program);
  if (!program) return std::nullopt;
  OpenCommands commands{{*program, {}}, std::nullopt};
  for (const auto argument : page->arguments) commands.direct.arguments.emplace_back(argument);
  if (const auto serviceRunner = session.findProgram("systemd-run")) {
    platform::CommandLine asService{*serviceRunner,
                                    {"--user", "--no-block", "--collect", "--quiet", "--", program->string()}};
    asService.arguments.insert(asService.arguments.end(), commands.direct.arguments.begin(),
                               commands.direct.arguments.end());
    commands.asService = std::move(asService);
  }
  return commands;
}

bool openPage(const OpenCommands& commands, const platform::CommandRunner& runner) {
  if (commands.asService) {
    // Counts as opened only when systemd-run ran and exited with status 0; its error output is
    // discarded.
    const auto outcome = runner.execute(*commands.asService, platform::StandardError::discard);
    if (outcome && outcome->exitStatus == 0) return true;
  }
  // No user service manager answered (or there is none to ask): the program is started on its own.
  return runner.startDetached(commands.direct);
}

std::string unavailableNote(const std::vector<std::string_view>& titles) {
  // Empty for no titles, which the screen uses to hide the note.
  if (titles.empty()) return {};
  std::string note = "Your desktop has no settings page for ";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // Commas between titles and " or " before the last: {"Screen Sharing", "Location", "Background
    // Apps"} gives "Screen Sharing, Location or Background Apps"; two titles get only " or ".
    if (i > 0) note += i + 1 == titles.size() ? " or " : ", ";
    note += titles[i];
  }
  return note + ".";
}

std::string openFailureNote(std::string_view title) {
  return "The settings page for " + std::string(title) + " could not be opened.";
}

}  // namespace morvantide::ui::privacy_panes

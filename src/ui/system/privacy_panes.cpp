#include "ui/system/privacy_panes.h"

#include <QString>
#include <array>

namespace morvantide::ui::privacy_panes {
namespace {

constexpr std::array<Category, 9> kCategories{{
    {"Camera", "camera.fill", "Privacy_Camera"},
    {"Microphone", "mic.fill", "Privacy_Microphone"},
    {"Screen Recording", "rectangle.inset.filled.badge.record", "Privacy_ScreenCapture"},
    {"Accessibility", "figure.wave", "Privacy_Accessibility"},
    {"Automation", "gearshape.2.fill", "Privacy_Automation"},
    {"Contacts", "person.crop.circle.fill", "Privacy_Contacts"},
    {"Calendars", "calendar", "Privacy_Calendars"},
    {"Files and Folders", "folder.fill", "Privacy_FilesAndFolders"},
    {"Full Disk Access", "lock.rectangle.on.rectangle.fill", "Privacy_AllFiles"},
}};

struct DesktopPage {
  std::string_view desktop;
  std::string_view urlSuffix;
  std::string_view program;
  std::string_view argument;
  std::string_view desktopFileId;
};

// The pages by desktop; a category that is not listed for a desktop has no page there. GNOME
// Settings has privacy pages of their own for the camera and the microphone; its Applications page
// holds each sandboxed app's permission to take screenshots and its built-in access to files.
constexpr std::array<DesktopPage, 9> kPages{{
    {"GNOME", "Privacy_Camera", "gnome-control-center", "camera", "gnome-camera-panel.desktop"},
    {"GNOME", "Privacy_Microphone", "gnome-control-center", "microphone", "gnome-microphone-panel.desktop"},
    {"GNOME", "Privacy_ScreenCapture", "gnome-control-center", "applications", "gnome-applications-panel.desktop"},
    {"GNOME", "Privacy_FilesAndFolders", "gnome-control-center", "applications", "gnome-applications-panel.desktop"},
    {"GNOME", "Privacy_AllFiles", "gnome-control-center", "applications", "gnome-applications-panel.desktop"},
    {"KDE", "Privacy_Camera", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
    {"KDE", "Privacy_Microphone", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
    {"KDE", "Privacy_FilesAndFolders", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
    {"KDE", "Privacy_AllFiles", "systemsettings", "kcm_flatpak", "kcm_flatpak.desktop"},
}};

bool sameDesktop(std::string_view a, std::string_view b) {
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::span<const Category> categories() { return kCategories; }

std::optional<SettingsPage> settingsPage(const Category& category, const std::vector<std::string>& desktops) {
  for (const auto& desktop : desktops) {
    for (const auto& page : kPages) {
      if (sameDesktop(page.desktop, desktop) && page.urlSuffix == category.urlSuffix) {
        return SettingsPage{page.program, {page.argument}, page.desktopFileId};
      }
    }
  }
  return std::nullopt;
}

std::optional<platform::CommandLine> openCommand(const Category& category, const platform::DesktopSession& session) {
  const auto page = settingsPage(category, session.currentDesktops());
  if (!page || !session.hasDesktopEntry(page->desktopFileId)) return std::nullopt;
  const auto program = session.findProgram(page->program);
  const auto serviceRunner = session.findProgram("systemd-run");
  if (!program || !serviceRunner) return std::nullopt;
  platform::CommandLine command{*serviceRunner,
                                {"--user", "--no-block", "--collect", "--quiet", "--", program->string()}};
  for (const auto argument : page->arguments) command.arguments.emplace_back(argument);
  return command;
}

std::string unavailableNote(const std::vector<std::string_view>& titles) {
  if (titles.empty()) return {};
  std::string note = "Your desktop has no settings page for ";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) note += i + 1 == titles.size() ? " or " : ", ";
    note += titles[i];
  }
  return note + ".";
}

}  // namespace morvantide::ui::privacy_panes

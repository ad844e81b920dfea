#include "ui/screen_table.h"

#include <vector>

#include "app/settings_view.h"
#include "ui/cleaning/automation_view.h"
#include "ui/cleaning/cleanup_history_view.h"
#include "ui/cleaning/dashboard_view.h"
#include "ui/cleaning/deep_clean_view.h"
#include "ui/cleaning/smart_clean_view.h"
#include "ui/section_placeholder_view.h"
#include "ui/storage/duplicate_finder_view.h"
#include "ui/storage/file_recovery_view.h"
#include "ui/storage/file_shredder_view.h"
#include "ui/storage/large_file_finder_view.h"
#include "ui/storage/storage_analyzer_view.h"
#include "ui/system/app_uninstaller_view.h"
#include "ui/system/malware_scan_view.h"
#include "ui/system/startup_manager_view.h"

namespace morvantide::ui {
namespace {

using app::SidebarSection;

// A section whose screen is not built yet shows its symbol and title.
template <SidebarSection section>
QWidget* placeholder(const app::ScreenServices&, app::AppNavigator&) {
  return new SectionPlaceholderView(section);
}

const std::vector<app::ScreenRow>& rows() {
  static const std::vector<app::ScreenRow> table{
      {SidebarSection::dashboard,
       [](const app::ScreenServices& services, app::AppNavigator& navigator) -> QWidget* {
         return new DashboardView(services, navigator);
       }},
      {SidebarSection::veskAssistant, placeholder<SidebarSection::veskAssistant>},
      {SidebarSection::smartClean,
       [](const app::ScreenServices& services, app::AppNavigator& navigator) -> QWidget* {
         return new SmartCleanView(services, navigator);
       }},
      {SidebarSection::deepClean,
       [](const app::ScreenServices& services, app::AppNavigator& navigator) -> QWidget* {
         return new DeepCleanView(services, navigator);
       }},
      {SidebarSection::storageAnalyzer,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new StorageAnalyzerView(services);
       }},
      {SidebarSection::duplicateFinder,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new DuplicateFinderView(services);
       }},
      {SidebarSection::largeFileFinder,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new LargeFileFinderView(services);
       }},
      {SidebarSection::appUninstaller,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new AppUninstallerView(services);
       }},
      {SidebarSection::startupManager,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new StartupManagerView(services);
       }},
      {SidebarSection::memoryOptimizer, placeholder<SidebarSection::memoryOptimizer>},
      {SidebarSection::cpuMonitor, placeholder<SidebarSection::cpuMonitor>},
      {SidebarSection::battery, placeholder<SidebarSection::battery>},
      {SidebarSection::ssdHealth, placeholder<SidebarSection::ssdHealth>},
      {SidebarSection::network, placeholder<SidebarSection::network>},
      {SidebarSection::privacy, placeholder<SidebarSection::privacy>},
      {SidebarSection::security, placeholder<SidebarSection::security>},
      {SidebarSection::malwareScan,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* { return new MalwareScanView(services); }},
      {SidebarSection::fileShredder,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* { return new FileShredderView(services); }},
      {SidebarSection::fileRecovery,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* { return new FileRecoveryView(services); }},
      {SidebarSection::history,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new CleanupHistoryView(services);
       }},
      {SidebarSection::automation,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* { return new AutomationView(services); }},
      {SidebarSection::benchmarks, placeholder<SidebarSection::benchmarks>},
      {SidebarSection::systemInfo, placeholder<SidebarSection::systemInfo>},
      {SidebarSection::settings,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* { return new app::SettingsView(services); }},
  };
  return table;
}

}  // namespace

std::span<const app::ScreenRow> screenTable() { return rows(); }

}  // namespace morvantide::ui

/*
 * Maps each sidebar section to a factory that builds that section's screen. The table is a
 * function-local static vector, built once on the first call and kept for the rest of the program.
 * screenTable hands out a span over it. Each row pairs a SidebarSection with a lambda that takes
 * the screen services and the navigator and returns a newly allocated QWidget, made without a
 * parent argument. The caller therefore has to parent or delete each widget it asks for.
 */
#include "ui/screen_table.h"

#include <vector>

#include "app/settings_view.h"
#include "ui/cleaning/automation_view.h"
#include "ui/cleaning/cleanup_history_view.h"
#include "ui/cleaning/dashboard_view.h"
#include "ui/cleaning/deep_clean_view.h"
#include "ui/cleaning/smart_clean_view.h"
#include "ui/storage/duplicate_finder_view.h"
#include "ui/storage/file_recovery_view.h"
#include "ui/storage/file_shredder_view.h"
#include "ui/storage/large_file_finder_view.h"
#include "ui/storage/storage_analyzer_view.h"
#include "ui/system/app_uninstaller_view.h"
#include "ui/system/battery_view.h"
#include "ui/system/benchmarks_view.h"
#include "ui/system/cpu_monitor_view.h"
#include "ui/system/malware_scan_view.h"
#include "ui/system/memory_optimizer_view.h"
#include "ui/system/network_view.h"
#include "ui/system/privacy_view.h"
#include "ui/system/security_view.h"
#include "ui/system/ssd_health_view.h"
#include "ui/system/startup_manager_view.h"
#include "ui/system/system_info_view.h"
#include "ui/system/vesk_assistant_view.h"

namespace morvantide::ui {
namespace {

using app::SidebarSection;

const std::vector<app::ScreenRow>& rows() {
  // The local static is initialized once, and C++ makes that first initialization thread-safe.
  // Later calls return the same vector without rebuilding the lambdas.
  static const std::vector<app::ScreenRow> table{
      {SidebarSection::dashboard,
       [](const app::ScreenServices& services, app::AppNavigator& navigator) -> QWidget* {
         // Only the dashboard, Smart Clean and Deep Clean factories pass the navigator on. Every
         // other factory leaves that parameter unnamed and builds its view from the services
         // alone.
         return new DashboardView(services, navigator);
       }},
      {SidebarSection::veskAssistant,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new VeskAssistantView(services);
       }},
      {SidebarSection::smartClean,
       [](const app::ScreenServices& services, app::AppNavigator& navigator) -> QWidget* {
         // SmartCleanView's parent defaults to nullptr, so the new widget stays unowned until the
         // caller places it.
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
      {SidebarSection::memoryOptimizer,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new MemoryOptimizerView(services);
       }},
      {SidebarSection::cpuMonitor,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new CPUMonitorView(services);
       }},
      {SidebarSection::battery,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new BatteryView(services);
       }},
      {SidebarSection::ssdHealth,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new SSDHealthView(services);
       }},
      {SidebarSection::network,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new NetworkView(services);
       }},
      {SidebarSection::privacy,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new PrivacyView(services);
       }},
      {SidebarSection::security,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new SecurityView(services);
       }},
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
      {SidebarSection::benchmarks,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new BenchmarksView(services);
       }},
      {SidebarSection::systemInfo,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* {
         return new SystemInfoView(services);
       }},
      {SidebarSection::settings,
       [](const app::ScreenServices& services, app::AppNavigator&) -> QWidget* { return new app::SettingsView(services); }},
  };
  // This returns a reference to the static table, never a copy, so every caller sees the same
  // rows.
  return table;
}

}  // namespace

// The span views the static vector's storage directly. It stays valid for the program's lifetime
// and copies no rows.
std::span<const app::ScreenRow> screenTable() { return rows(); }

}  // namespace morvantide::ui

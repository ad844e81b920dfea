#pragma once

#include <QScrollArea>

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/job_runner.h"
#include "app/screen_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace morvantide::app {

class ElidedLabel;
class StyledLabel;
class SymbolView;

// The one form of the stored preferences, shown by the Settings window and by the Settings
// section of the main window: safe mode, automatic scans and their frequency, the two
// notifications and the shared system caches, each read from and written to the settings store
// under its key (a key stays unset until its control is changed, and shows the store's default
// meanwhile); whether Full Disk Access is granted; the account, home folder and version; and the
// updater's automatic check with a check by hand. Open forms follow each other's changes, and
// every other change of the store, as they happen. The access check runs on the job runner each
// time the form is shown and when asked.
class SettingsView final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int smallestWidth = 460;
  static constexpr int smallestHeight = 420;

  explicit SettingsView(const ScreenServices& services, QWidget* parent = nullptr);
  ~SettingsView() override;

  // Checks the access afresh; the status row follows when the answer comes.
  void refreshAccessStatus();
  // The access as last checked; not granted until the first answer.
  bool isAccessGranted() const { return accessGranted_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Relay;

  // Shows what the store and the updater hold now.
  void showSettings();
  void showAccess();
  void storeFrequency(int index);
  void store(std::string_view key, platform::DefaultsValue value);

  const ScreenServices services_;
  std::shared_ptr<Relay> relay_;
  int subscription_ = 0;
  JobHandle accountJob_;
  JobHandle accessJob_;
  JobHandle scopeJob_;
  std::uint64_t accessRequests_ = 0;
  bool accessGranted_ = false;

  QCheckBox* safeMode_;
  QCheckBox* autoScan_;
  QWidget* frequencyRow_;
  QComboBox* frequency_;
  QWidget* frequencyCaption_;
  QCheckBox* notifyOnLowStorage_;
  QCheckBox* notifyAfterScan_;
  QCheckBox* fullDiskAccess_;
  SymbolView* grantedSymbol_;
  SymbolView* deniedSymbol_;
  StyledLabel* accessText_;
  StyledLabel* accessNote_;
  ElidedLabel* account_;
  // Where Morvantide reads and cleans, with the folders it cleans outside the home folder.
  QLabel* scope_;
  QCheckBox* automaticUpdates_;
};

}  // namespace morvantide::app

#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

class QWidget;

namespace morvantide::app {

// The desktop's file dialogs, asked without waiting: each request opens a dialog over `parent`
// and returns at once. The callback runs once, when the user has chosen, and never when the
// dialog is cancelled or `parent` is destroyed first. Chosen paths are absolute and standard.
// GUI thread only.
class FileChooser {
 public:
  using FilesChosen = std::function<void(std::vector<std::filesystem::path> files)>;
  using DestinationChosen = std::function<void(std::filesystem::path file)>;

  virtual ~FileChooser() = default;

  // Asks for one or more existing files, starting in `folder`.
  virtual void chooseFilesToOpen(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                                 FilesChosen chosen) = 0;
  // Asks where to save a plain-text file, proposing `suggestedName` in `folder`.
  virtual void chooseSaveDestination(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                                     const QString& suggestedName, DestinationChosen chosen) = 0;
};

// The file chooser of Qt's file dialogs (the desktop's own where the platform offers them),
// opened window-modal over their parent.
class DialogFileChooser final : public FileChooser {
 public:
  void chooseFilesToOpen(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                         FilesChosen chosen) override;
  void chooseSaveDestination(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                             const QString& suggestedName, DestinationChosen chosen) override;
};

}  // namespace morvantide::app

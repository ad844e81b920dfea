/*
 * Opens Qt file dialogs without blocking and hands the chosen names, turned into filesystem paths,
 * to the caller's callback later. Each request builds a dialog that deletes itself once closed,
 * sets its mode, and connects the selection signal with the dialog as receiver. It then shows the
 * dialog with open(), which returns at once.
 */
#include "app/kit/file_chooser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

#include "platform/paths.h"

namespace morvantide::app {
namespace {

// Decodes the path's bytes with the file system's encoding, the inverse of encodeName in
// chosenPath.
QString pathText(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::filesystem::path chosenPath(const QString& file) {
  return platform::standardPath(std::filesystem::path(QFile::encodeName(file).toStdString()));
}

// Hands the choice over once the dialog has closed, through `parent`'s event queue, so a choice
// for a parent that is gone by then is dropped.
template <typename Callback, typename Value>
void deliver(QWidget* parent, Callback chosen, Value value) {
  // With no parent, the application object carries the call, so it is still queued.
  QObject* context = parent != nullptr ? static_cast<QObject*>(parent) : QCoreApplication::instance();
  // Queued, the callback runs after the dialog's signal handler has returned, never inside it.
  QMetaObject::invokeMethod(
      context, [chosen = std::move(chosen), value = std::move(value)]() mutable { chosen(std::move(value)); },
      Qt::QueuedConnection);
}

// A dialog over `parent` that deletes itself once closed, and with `parent`.
QFileDialog* makeDialog(QWidget* parent, const QString& title, const std::filesystem::path& folder) {
  auto* dialog = new QFileDialog(parent, title, pathText(folder));
  dialog->setObjectName(QStringLiteral("fileChooser"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  return dialog;
}

}  // namespace

void DialogFileChooser::chooseFilesToOpen(QWidget* parent, const QString& title, const std::filesystem::path& folder,
                                          FilesChosen chosen) {
  auto* dialog = makeDialog(parent, title, folder);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  // The dialog is the receiver, so this connection ends when the dialog deletes itself.
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [parent, chosen](const QStringList& files) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const auto& file : files) paths.push_back(chosenPath(file));
    // An empty selection delivers nothing, so `chosen` never gets an empty vector.
    if (!paths.empty()) deliver(parent, chosen, std::move(paths));
  });
  dialog->open();
}

void DialogFileChooser::chooseSaveDestination(QWidget* parent, const QString& title,
                                              const std::filesystem::path& folder, const QString& suggestedName,
                                              DestinationChosen chosen) {
  auto* dialog = makeDialog(parent, title, folder);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(QStringLiteral("Plain text (*.txt)"));
  // A typed name without a suffix gets ".txt": "notes" becomes "notes.txt".
  dialog->setDefaultSuffix(QStringLiteral("txt"));
  dialog->selectFile(suggestedName);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [parent, chosen](const QString& file) {
    // An empty name is dropped rather than passed on as an empty path.
    if (!file.isEmpty()) deliver(parent, chosen, chosenPath(file));
  });
  dialog->open();
}

}  // namespace morvantide::app

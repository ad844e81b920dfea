/*
 * Opens the program's optional modules at run time. The install folder is derived from the folder
 * the program runs from. Candidate folders are tried in order, and the first one that yields the
 * entry point wins.
 */
#include "app/program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>

namespace morvantide::app {

QString installedModuleFolder(const QString& programFolder) {
  // The macro is a string literal joined to "/" at compile time; cleanPath folds any ".." it holds
  // into a plain path.
  return QDir::cleanPath(programFolder + QStringLiteral("/" MORVANTIDE_MODULE_DIR_FROM_PROGRAM));
}

QFunctionPointer moduleEntryFrom(const QString& moduleFolder, const char* name, const char* symbol) {
  QLibrary module(moduleFolder + QLatin1Char('/') + QLatin1String(name));
  // The QLibrary object is destroyed on return; without this hint the library could be unloaded
  // and the returned pointer would be left dangling.
  module.setLoadHints(QLibrary::PreventUnloadHint);
  return module.resolve(symbol);
}

QFunctionPointer moduleEntry(const char* name, const char* symbol, const char* without) {
  const QString installed = installedModuleFolder(QCoreApplication::applicationDirPath());
  for (const QString& folder : {installed, QStringLiteral(MORVANTIDE_BUILD_MODULE_DIR)}) {
    if (const QFunctionPointer entry = moduleEntryFrom(folder, name, symbol)) return entry;
  }
  // Only the install folder is named in the message, even though the build folder was tried as
  // well.
  std::fprintf(stderr, "The module %s could not be opened from %s: %s.\n", name, qPrintable(installed),
               without);
  return nullptr;
}

}  // namespace morvantide::app

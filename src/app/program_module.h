#pragma once

#include <QString>

namespace morvantide::app {

// The program's own modules (morvantide-network, morvantide-charts) carry the toolkit's libraries
// that only later work uses; each is opened the first time that work is done, so that no start
// loads them before.

// Where the install puts the modules for a program installed in `programFolder`: the two keep
// their places relative to each other under whatever prefix the install is given.
QString installedModuleFolder(const QString& programFolder);

// The entry point `symbol` of the module `name` in `moduleFolder`; none when the module cannot be
// opened there or does not have it. An opened module stays loaded for the rest of the run: what it
// makes is its code.
QFunctionPointer moduleEntryFrom(const QString& moduleFolder, const char* name, const char* symbol);

// The same beside the program as the install lays it out, then in the build's own folder, so
// that the program runs from the build as well. None, with a line on the standard error naming
// what cannot be done without it (`without`), when the module is in neither.
QFunctionPointer moduleEntry(const char* name, const char* symbol, const char* without);

}  // namespace morvantide::app

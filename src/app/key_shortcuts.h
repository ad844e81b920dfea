#pragma once

#include <QKeySequence>
#include <QList>

namespace morvantide::app::KeyShortcuts {

// The keys of the application's own commands, as GNOME and KDE applications have them. They are
// spelled out: Qt's standard keys for settings and closing differ between desktops, and have none
// for settings on Linux.

// Opens the Settings window.
inline QKeySequence settings() { return QKeySequence(Qt::CTRL | Qt::Key_Comma); }
// Ends the run.
inline QKeySequence quit() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }
// Closes a window that stands beside the main window (Settings).
inline QList<QKeySequence> closeWindow() { return {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}; }

}  // namespace morvantide::app::KeyShortcuts

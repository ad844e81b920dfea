#pragma once

#include <string_view>
#include <vector>

#include "platform/desktop_session.h"
#include "services/health/process_stats_reader.h"

namespace morvantide::services {

// Which processes are applications that a user may ask to quit. Linux has no notion of a
// regular application, so one counts when the current user runs it and its program is the
// program of an application in the desktop's menus, and it is that application's main process:
// its parent runs another program. A browser's content processes run the browser's own program
// and end with it; asked to end alone, one takes a tab down with it. Never one of these: this
// application itself (any instance of it), and whatever keeps the session running: shells, the
// compositor and the X or Wayland server, systemd, D-Bus, the audio servers, portals and agents.
// Entries whose program only starts another one (a shell, env, an interpreter, a sandbox
// launcher) name no application of their own, since every script of that interpreter would match
// them.
namespace running_applications {

// Whether a program of this file name is never offered: a part of the session or a launcher.
bool isExcludedProgram(std::string_view fileName);

// The user's processes that are menu applications, in process order, each with the name of its
// menu entry (the first entry of its program).
std::vector<RunningApplication> quittable(const platform::DesktopSession& session);

// Asks `application` to quit with SIGTERM, when its process (identifier and start) still runs and
// is a quittable application of that name; true when the request was sent. Never forces it.
bool quit(const platform::DesktopSession& session, const RunningApplication& application);

}  // namespace running_applications
}  // namespace morvantide::services

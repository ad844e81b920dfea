#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvantide::services {

// The programs a systemd unit file's [Service] section starts: the first word of each ExecStart=
// line, after the prefixes that change how it runs ("@", "-", ":", "+", "!"), with its quoting
// undone. Lines continued with a trailing "\" are joined; an empty ExecStart= drops the programs
// named before it, as systemd does. Nothing else of the file is looked at.
std::vector<std::string> execStartPrograms(std::string_view unitText);

}  // namespace morvantide::services

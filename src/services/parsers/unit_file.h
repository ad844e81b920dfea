#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::services {

// The programs a systemd unit file's [Service] section starts: the first word of each ExecStart=
// line, after the prefixes that change how it runs ("@", "-", ":", "+", "!"), with its quoting
// undone. Lines continued with a trailing "\" are joined; an empty ExecStart= drops the programs
// named before it, as systemd does. Nothing else of the file is looked at.
std::vector<std::string> execStartPrograms(std::string_view unitText);

// The description a unit file gives its unit: the last Description= of its [Unit] section, with
// lines continued by a trailing "\" joined; none where it has none or the last one is empty.
// Specifiers are left as written.
std::optional<std::string> unitDescription(std::string_view unitText);

// The values systemd puts in for a unit's specifiers ("%h", "%u", ...), by letter.
using UnitSpecifiers = std::map<char, std::string>;

// `word` as systemd runs it: "%%" is "%", each specifier with a value in `specifiers` is that
// value. None when the word holds a specifier without one: its program cannot be told.
std::optional<std::string> withSpecifiers(std::string_view word, const UnitSpecifiers& specifiers);

}  // namespace morvantide::services

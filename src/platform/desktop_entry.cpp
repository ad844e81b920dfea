/*
 * Reads the text of a desktop entry file line by line, keeping only the keys it knows from the
 * "[Desktop Entry]" group and decoding their string escapes. The Exec value is decoded first and
 * then split by splitExec, so quoting is judged on the decoded text. Blank lines, comments and
 * lines without "=" are skipped, and a later key of the same name overwrites an earlier one.
 */
#include "platform/desktop_entry.h"

namespace morvantide::platform {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The escapes of a string value: \s, \n, \t, \r and \\; any other backslash stays as written.
std::string unescaped(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash as the last character has nothing to escape and is kept as a plain character.
    if (value[i] != '\\' || i + 1 == value.size()) {
      text.push_back(value[i]);
      continue;
    }
    switch (value[i + 1]) {
      case 's':
        text.push_back(' ');
        break;
      case 'n':
        text.push_back('\n');
        break;
      case 't':
        text.push_back('\t');
        break;
      case 'r':
        text.push_back('\r');
        break;
      case '\\':
        text.push_back('\\');
        break;
      default:
        // Unknown escapes keep both characters, so the Exec quoting escapes such as \" and \$
        // reach splitExec intact.
        text.append(value.substr(i, 2));
        break;
    }
    // Steps past the character after the backslash, which the switch has already used.
    ++i;
  }
  return text;
}

}  // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text) {
  DesktopEntry entry;
  bool found = false;
  bool inEntry = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = trimmed(text.substr(0, end));
    // Without a newline the rest is the last line, so the whole remainder is dropped and the loop
    // ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other group header ends the entry's group; a second "[Desktop Entry]" header resumes
      // it, and its keys overwrite the first group's.
      inEntry = line == "[Desktop Entry]";
      found = found || inEntry;
      continue;
    }
    if (!inEntry) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const auto key = trimmed(line.substr(0, equals));
    const auto value = trimmed(line.substr(equals + 1));
    if (key == "Type") {
      entry.type = unescaped(value);
    } else if (key == "Name") {
      entry.name = unescaped(value);
    } else if (key == "Exec") {
      // Broken quoting leaves exec empty rather than failing the whole entry.
      entry.exec = splitExec(unescaped(value)).value_or(std::vector<std::string>{});
    } else if (key == "Hidden") {
      // Only the exact word true counts; "True" or "1" leave the flag false.
      entry.hidden = value == "true";
    } else if (key == "NoDisplay") {
      entry.noDisplay = value == "true";
    } else if (key == "Terminal") {
      entry.terminal = value == "true";
    }
  }
  if (!found) return std::nullopt;
  return entry;
}

std::optional<std::vector<std::string>> splitExec(std::string_view value) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < value.size() &&
                 (value[i + 1] == '"' || value[i + 1] == '`' || value[i + 1] == '$' || value[i + 1] == '\\')) {
        // Takes the escaped character itself and steps past it; a backslash before any other
        // character is kept as written.
        current.push_back(value[++i]);
      } else {
        current.push_back(c);
      }
    } else if (c == ' ' || c == '\t') {
      // inArgument keeps an empty quoted argument ("") as an empty string, while runs of blanks
      // yield nothing.
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else if (c == '"') {
      // A quote may start inside an argument and joins with it: a"b c"d gives the single argument
      // "ab cd".
      quoted = true;
      inArgument = true;
    } else {
      current.push_back(c);
      inArgument = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace morvantide::platform

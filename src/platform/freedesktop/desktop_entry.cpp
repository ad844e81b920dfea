/*
 * Reads and edits the text of a freedesktop desktop entry. The text is split into lines that keep
 * their own line ends, and only keys inside a "[Desktop Entry]" group count. parseDesktopEntry
 * fills a DesktopEntry: the Name of the best-ranked locale from the list localeKeys builds, the
 * Exec arguments from splitExec, and flags and lists. withoutFieldCodes and showsIn work on that
 * result, while withDesktopEntryKey rewrites one key and leaves every other byte as it was.
 */
#include "platform/freedesktop/desktop_entry.h"

#include <algorithm>

namespace morvantide::platform {
namespace {

// Blanks are space, tab and "\r", so a lone "\r" that lines leaves at the end of a line is trimmed
// from its value; a newline never reaches here.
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
    // A backslash that ends the value has nothing after it to escape and is kept. For example,
    // "a\sb" gives "a b", and "a\xb" keeps both characters.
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
        text.append(value.substr(i, 2));
        break;
    }
    // Skips the escaped character, whichever case took it.
    ++i;
  }
  return text;
}

// The lines of a text, each with its own line end ("\n", "\r\n" or none for a last line without
// one). A "\r" not followed by "\n" ends no line: it is a blank at the end of its line's value.
struct Line {
  std::string_view content;
  std::string_view end;
};

std::vector<Line> lines(std::string_view text) {
  std::vector<Line> result;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    std::string_view end = newline == std::string_view::npos ? std::string_view() : text.substr(newline, 1);
    // For "\r\n" the end is widened back by one character. In "ab\r\ncd", the first line is "ab\r"
    // with end "\n" at first; then end becomes "\r\n", the line becomes "ab", and 4 characters are
    // dropped, leaving "cd".
    if (!end.empty() && !line.empty() && line.back() == '\r') {
      end = text.substr(line.size() - 1, end.size() + 1);
      line.remove_suffix(1);
    }
    result.push_back({line, end});
    // A last line without "\n" has an empty end, so this takes the rest of the text and the loop
    // stops.
    text.remove_prefix(line.size() + end.size());
  }
  return result;
}

// The key of a "key=value" line, blanks trimmed; none for other lines.
std::optional<std::string_view> keyOf(std::string_view line) {
  // Splits at the first "=", so a value may hold more of them.
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(0, equals));
}

// A list value: ";"-separated strings, where "\;" is a ";" inside one; empty strings dropped.
std::vector<std::string> listValue(std::string_view value) {
  std::vector<std::string> items;
  std::string current;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // "\;" is taken before the other escapes, which unescaped decodes per item after the split:
    // "a\;b;;c" gives "a;b" and "c".
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
      current.push_back(';');
      ++i;
    } else if (value[i] == ';') {
      if (!current.empty()) items.push_back(unescaped(current));
      current.clear();
    } else {
      current.push_back(value[i]);
    }
  }
  if (!current.empty()) items.push_back(unescaped(current));
  return items;
}

bool isFieldCode(char c) { return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos; }

}  // namespace

// The keys run from most to least specific, and their index is the rank parseDesktopEntry prefers
// by. "sr_RS.UTF-8@latin" gives "sr_RS@latin", "sr_RS", "sr@latin" and "sr". An empty locale, "C"
// or "POSIX" gives none, so only the plain Name is used.
std::vector<std::string> localeKeys(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part in matching.
  std::string_view modifier;
  if (const auto at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at);
    locale = locale.substr(0, at);
  }
  locale = locale.substr(0, locale.find('.'));
  const auto underscore = locale.find('_');
  const std::string_view language = locale.substr(0, underscore);
  // A locale with nothing before "_", such as "_RS", has no language and gives no keys.
  if (language.empty()) return {};
  std::vector<std::string> keys;
  if (underscore != std::string_view::npos) {
    if (!modifier.empty()) keys.push_back(std::string(locale) + std::string(modifier));
    keys.emplace_back(locale);
  }
  if (!modifier.empty()) keys.push_back(std::string(language) + std::string(modifier));
  keys.emplace_back(language);
  return keys;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, const std::vector<std::string>& localeKeys) {
  DesktopEntry entry;
  bool found = false;
  bool inEntry = false;
  // The rank of the locale the name was taken in; localeKeys.size() for the plain Name.
  std::size_t nameRank = localeKeys.size() + 1;
  for (const auto& [rawLine, end] : lines(text)) {
    const auto line = trimmed(rawLine);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Each header opens or closes the entry, so keys of other groups, such as actions, are
      // skipped. Keys of a later "[Desktop Entry]" group are read too and overwrite earlier ones.
      inEntry = line == "[Desktop Entry]";
      found = found || inEntry;
      continue;
    }
    if (!inEntry) continue;
    const auto key = keyOf(line);
    if (!key) continue;
    const auto value = trimmed(line.substr(line.find('=') + 1));
    if (key->starts_with("Name[") && key->ends_with(']')) {
      const auto locale = key->substr(5, key->size() - 6);
      // Only a lower rank replaces the name, so the order of lines does not matter between
      // locales. With keys "de_DE" and "de", Name[de] sets rank 1, a later Name[de_DE] takes rank
      // 0, and nothing replaces that. For one locale, its first line wins.
      for (std::size_t rank = 0; rank < localeKeys.size() && rank < nameRank; ++rank) {
        if (localeKeys[rank] == locale) {
          entry.name = unescaped(value);
          nameRank = rank;
        }
      }
    } else if (key == "Name") {
      // Taken only while no localized name was; a repeated plain Name replaces the earlier one.
      if (nameRank >= localeKeys.size()) {
        entry.name = unescaped(value);
        nameRank = localeKeys.size();
      }
    } else if (key == "Type") {
      entry.type = unescaped(value);
    } else if (key == "Exec") {
      // Escapes are decoded first, then quoting is split; an unclosed quote leaves Exec empty.
      entry.exec = splitExec(unescaped(value)).value_or(std::vector<std::string>{});
    } else if (key == "Hidden") {
      // Only the exact text "true" counts; "True" or "1" gives false.
      entry.hidden = value == "true";
    } else if (key == "NoDisplay") {
      entry.noDisplay = value == "true";
    } else if (key == "Terminal") {
      entry.terminal = value == "true";
    } else if (key == "Icon") {
      entry.icon = unescaped(value);
    } else if (key == "StartupWMClass") {
      entry.startupWmClass = unescaped(value);
    } else if (key == "OnlyShowIn") {
      entry.onlyShowIn = listValue(value);
    } else if (key == "NotShowIn") {
      entry.notShowIn = listValue(value);
    } else if (key == "X-GNOME-Autostart-enabled") {
      // Any other value leaves autostartEnabled as it was.
      if (value == "true" || value == "false") entry.autostartEnabled = value == "true";
    } else if (key == "X-Flatpak") {
      entry.flatpak = unescaped(value);
    }
  }
  // Without a "[Desktop Entry]" header there is no entry.
  if (!found) return std::nullopt;
  return entry;
}

std::optional<std::vector<std::string>> splitExec(std::string_view value) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  // `app "a b" c` gives "app", "a b" and "c". Inside quotes a backslash escapes only a quote,
  // backquote, "$" or backslash; outside quotes it is kept as written. A quote starts an argument,
  // so `""` gives an empty argument.
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < value.size() &&
                 (value[i + 1] == '"' || value[i + 1] == '`' || value[i + 1] == '$' || value[i + 1] == '\\')) {
        current.push_back(value[++i]);
      } else {
        current.push_back(c);
      }
    } else if (c == ' ' || c == '\t') {
      // Blanks end an argument only outside quotes, and a run of blanks adds no empty arguments.
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else if (c == '"') {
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

std::vector<std::string> withoutFieldCodes(const std::vector<std::string>& arguments) {
  std::vector<std::string> result;
  for (const auto& argument : arguments) {
    std::string plain;
    // An argument made only of field codes, such as "%U", is dropped entirely; "--file=%f" keeps
    // "--file=", "%%" gives "%", and an empty argument is kept.
    bool onlyCodes = !argument.empty();
    for (std::size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] != '%' || i + 1 == argument.size()) {
        plain.push_back(argument[i]);
        onlyCodes = false;
      } else if (argument[i + 1] == '%') {
        plain.push_back('%');
        onlyCodes = false;
        ++i;
      } else if (isFieldCode(argument[i + 1])) {
        ++i;
      } else {
        // Not a field code of the Desktop Entry rules: kept as written.
        plain.push_back(argument[i]);
        onlyCodes = false;
      }
    }
    if (!onlyCodes) result.push_back(std::move(plain));
  }
  return result;
}

bool showsIn(const DesktopEntry& entry, const std::vector<std::string>& desktops) {
  const auto named = [&](const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& desktop) {
      return std::find(desktops.begin(), desktops.end(), desktop) != desktops.end();
    });
  };
  // NotShowIn wins over OnlyShowIn, and an empty OnlyShowIn means every desktop.
  if (named(entry.notShowIn)) return false;
  return entry.onlyShowIn.empty() || named(entry.onlyShowIn);
}

std::optional<std::string> withDesktopEntryKey(std::string_view text, std::string_view key, std::string_view value) {
  // A line break in the value would split the setting across lines, so it is refused.
  if (value.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  const auto all = lines(text);
  const std::string setting = std::string(key) + "=" + std::string(value);
  std::vector<std::string> out;
  // The last line of the first entry group that is not blank: a missing key is added after it.
  std::optional<std::size_t> lastOfGroup;
  bool inEntry = false;
  bool inFirstGroup = false;
  bool changed = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto line = trimmed(all[i].content);
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
      // Only the first "[Desktop Entry]" group takes a missing key. Setting lastOfGroup at its
      // header puts the key right after the header when the group has no lines. Matching keys are
      // replaced in every entry group.
      inFirstGroup = inEntry && !lastOfGroup;
      if (inFirstGroup) lastOfGroup = i;
    } else if (!line.empty()) {
      if (inFirstGroup) lastOfGroup = i;
      // Lines without "=" never match, and "Name[de]" is a different key from "Name".
      if (inEntry && line.front() != '#' && keyOf(line) == key) {
        out.push_back(setting + std::string(all[i].end));
        changed = true;
        continue;
      }
    }
    out.push_back(std::string(all[i].content) + std::string(all[i].end));
  }
  if (!lastOfGroup) return std::nullopt;
  if (!changed) {
    // The added line ends as the line before it does, or with "\n" after a last line without one.
    auto& before = out[*lastOfGroup];
    // Trailing blank lines of the group are not counted, so the key goes before them. After a last
    // line "Icon=x" with no end, that line gets "\n" and "Key=v\n" follows; after a "\r\n" line,
    // the new line ends with "\r\n".
    const std::string_view lineEnd = all[*lastOfGroup].end.empty() ? std::string_view("\n") : all[*lastOfGroup].end;
    if (all[*lastOfGroup].end.empty()) before += lineEnd;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(*lastOfGroup) + 1, setting + std::string(lineEnd));
  }
  std::string result;
  for (const auto& line : out) result += line;
  return result;
}

}  // namespace morvantide::platform

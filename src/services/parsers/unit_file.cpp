#include "services/parsers/unit_file.h"

#include "services/parsers/text_fields.h"

namespace morvantide::services {
namespace {

// The first word of a command line: up to the first blank outside quotes, quotes removed, a
// backslash keeping the character after it.
std::string firstWord(std::string_view line) {
  std::string word;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      word.push_back(line[++i]);
    } else if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word.push_back(c);
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ' ' || c == '\t') {
      if (!word.empty()) break;
    } else {
      word.push_back(c);
    }
  }
  return word;
}

// Calls `visit` with each setting of the unit file in order, with the section it stands in:
// comments and blank lines skipped, lines continued with a trailing "\" joined, key and value
// trimmed. A line without "=" sets nothing.
template <typename Visit>
void forEachSetting(std::string_view unitText, Visit visit) {
  std::string_view section;
  std::string logical;
  const auto lines = text::lines(unitText);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto line = text::trim(lines[i], " \t\r");
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      section = line;
      continue;
    }
    logical.assign(line);
    while (!logical.empty() && logical.back() == '\\' && i + 1 < lines.size()) {
      logical.pop_back();
      logical += ' ';
      logical += text::trim(lines[++i], " \t\r");
    }
    const std::string_view setting(logical);
    const auto equals = setting.find('=');
    if (equals == std::string_view::npos) continue;
    visit(section, text::trim(setting.substr(0, equals)), text::trim(setting.substr(equals + 1)));
  }
}

}  // namespace

std::vector<std::string> execStartPrograms(std::string_view unitText) {
  std::vector<std::string> programs;
  forEachSetting(unitText, [&](std::string_view section, std::string_view key, std::string_view value) {
    if (section != "[Service]" || key != "ExecStart") return;
    if (value.empty()) {
      programs.clear();
      return;
    }
    while (!value.empty() && std::string_view("@-:+!").find(value.front()) != std::string_view::npos) {
      value.remove_prefix(1);
    }
    if (auto program = firstWord(value); !program.empty()) programs.push_back(std::move(program));
  });
  return programs;
}

std::optional<std::string> unitDescription(std::string_view unitText) {
  std::optional<std::string> description;
  forEachSetting(unitText, [&](std::string_view section, std::string_view key, std::string_view value) {
    if (section != "[Unit]" || key != "Description") return;
    // As with every setting, the last line wins and an empty one takes back those before it.
    description = value.empty() ? std::nullopt : std::optional<std::string>(value);
  });
  return description;
}

std::optional<std::string> withSpecifiers(std::string_view word, const UnitSpecifiers& specifiers) {
  std::string result;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      result.push_back(word[i]);
      continue;
    }
    if (++i == word.size()) return std::nullopt;
    if (word[i] == '%') {
      result.push_back('%');
      continue;
    }
    const auto value = specifiers.find(word[i]);
    if (value == specifiers.end()) return std::nullopt;
    result += value->second;
  }
  return result;
}

}  // namespace morvantide::services

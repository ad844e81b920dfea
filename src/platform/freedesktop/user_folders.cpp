/*
 * Reads the file xdg-user-dirs writes into the six folders, starting from the English defaults.
 * Each line is trimmed at its front, split at its first '=', matched against the key table, and
 * its value is read as a shell word and then resolved against home. A line that fails any of these
 * steps leaves the folder as it was. readUserFolders falls back to the defaults when the file
 * cannot be read.
 */
#include "platform/freedesktop/user_folders.h"

#include <optional>
#include <string>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

// Where each key of the file goes.
struct Key {
  std::string_view name;
  // A pointer to the member the key sets, so one loop over the table serves all six keys.
  std::filesystem::path UserFolders::*folder;
};

constexpr Key kKeys[] = {
    {"XDG_DESKTOP_DIR", &UserFolders::desktop},     {"XDG_DOCUMENTS_DIR", &UserFolders::documents},
    {"XDG_DOWNLOAD_DIR", &UserFolders::downloads},  {"XDG_PICTURES_DIR", &UserFolders::pictures},
    {"XDG_VIDEOS_DIR", &UserFolders::videos},       {"XDG_MUSIC_DIR", &UserFolders::music},
};

// '\r' counts as blank, so in a file with CRLF line ends the carriage return ends a bare word and
// is never kept in a path.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The value as the shell reads it: quoted or bare, a backslash keeping the character after it;
// none when a quote is left open.
std::optional<std::string> shellWord(std::string_view text) {
  std::string word;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash that is the last character keeps nothing after it and falls through to be kept
    // as itself.
    if (c == '\\' && i + 1 < text.size()) {
      word += text[++i];
    } else if (c == '"') {
      // Quotes only toggle, so a space inside them stays: "$HOME/Mes documents" gives $HOME/Mes
      // documents.
      quoted = !quoted;
    } else if (!quoted && (isBlank(c) || c == '#')) {
      break;
    } else {
      word += c;
    }
  }
  // An unclosed quote makes the caller leave this key's folder unchanged.
  if (quoted) return std::nullopt;
  return word;
}

// The folder a value names: "$HOME", "$HOME/..." or an absolute path.
std::optional<std::filesystem::path> folderOf(const std::string& value, const std::filesystem::path& home) {
  constexpr std::string_view homeVariable = "$HOME";
  if (value.starts_with(homeVariable)) {
    const std::string_view rest = std::string_view(value).substr(homeVariable.size());
    // An empty rest is "$HOME" alone and resolves to home itself.
    if (!rest.empty() && rest.front() != '/') return std::nullopt;  // $HOMEWORK is another variable
    return standardPath(home.string() + std::string(rest));
  }
  if (value.starts_with('/')) return standardPath(value);
  return std::nullopt;
}

}  // namespace

UserFolders defaultUserFolders(const std::filesystem::path& home) {
  const auto base = standardPath(home);
  return {base / "Desktop", base / "Documents", base / "Downloads", base / "Pictures", base / "Videos", base / "Music"};
}

UserFolders parseUserFolders(std::string_view text, const std::filesystem::path& home) {
  UserFolders folders = defaultUserFolders(home);
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' is still read: substr with npos takes the rest.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    const auto equals = line.find('=');
    // The '#' test comes after the front is trimmed, so an indented comment is passed over as
    // well.
    if (line.starts_with('#') || equals == std::string_view::npos) continue;
    // The name is not trimmed at its end, so "XDG_DESKTOP_DIR =" matches no key.
    const std::string_view name = line.substr(0, equals);
    for (const auto& key : kKeys) {
      if (name != key.name) continue;
      const auto value = shellWord(line.substr(equals + 1));
      // A key matches one entry at most; breaking on an unreadable value leaves any earlier line's
      // folder in place.
      if (!value) break;
      // Assignment replaces, so a later line of the same key wins.
      if (const auto folder = folderOf(*value, home)) folders.*key.folder = *folder;
      break;
    }
  }
  return folders;
}

UserFolders readUserFolders(const FileSystem& fs, const std::filesystem::path& configHome,
                            const std::filesystem::path& home) {
  const auto text = readSmallFile(fs, configHome / "user-dirs.dirs", maxUserDirsFileBytes);
  return text ? parseUserFolders(*text, home) : defaultUserFolders(home);
}

}  // namespace morvantide::platform

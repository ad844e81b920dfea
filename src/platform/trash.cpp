#include "platform/trash.h"

#include <cstdio>

#include "platform/paths.h"

namespace morvantide::platform {
namespace {

constexpr int kMaxNameAttempts = 10'000;

// Percent-encodes every byte outside the unreserved set and "/" (RFC 2396, as the
// freedesktop.org Trash specification asks for the Path key).
std::string percentEncode(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::filesystem::path homeTrashDirectory(const Environment& env) { return env.dataHome() / "Trash"; }

FreedesktopTrash::FreedesktopTrash(const FileSystem& fs, const Environment& env) : fs_(fs), env_(env) {}

std::string FreedesktopTrash::infoFileContents(const std::filesystem::path& originalPath, const std::tm& deletedAt) {
  char date[80];
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", deletedAt.tm_year + 1900, deletedAt.tm_mon + 1,
                deletedAt.tm_mday, deletedAt.tm_hour, deletedAt.tm_min, deletedAt.tm_sec);
  return "[Trash Info]\nPath=" + percentEncode(originalPath.string()) + "\nDeletionDate=" + date + "\n";
}

Result<std::filesystem::path> FreedesktopTrash::moveToTrash(const std::filesystem::path& path) {
  const auto source = standardPath(path);
  if (auto status = fs_.status(source, FollowLinks::no); !status) return status.error();
  const auto trash = homeTrashDirectory(env_);
  const auto filesFolder = trash / "files";
  const auto infoFolder = trash / "info";
  if (isSameOrInside(source, trash) || isSameOrInside(trash, source)) {
    return systemError(EINVAL, "cannot move into the Trash " + source.string());
  }
  if (auto status = fs_.createDirectories(filesFolder); !status) return status.error();
  if (auto status = fs_.createDirectories(infoFolder); !status) return status.error();

  const std::string base = lastComponent(source);
  const std::string info = infoFileContents(source, env_.toLocalTime(env_.now()));
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
    const auto infoFile = infoFolder / (name + ".trashinfo");
    // The info file claims the name first, so two movers never pick the same one.
    if (auto created = fs_.createFileExclusive(infoFile, info); !created) {
      if (created.error().code == EEXIST) continue;
      return created.error();
    }
    const auto target = filesFolder / name;
    auto moved = fs_.moveNoReplace(source, target);
    if (moved) return target;
    (void)fs_.removeEntry(infoFile);
    if (moved.error().code != EEXIST) return moved.error();
  }
  return systemError(EEXIST, "no free name in the Trash for " + source.string());
}

}  // namespace morvantide::platform

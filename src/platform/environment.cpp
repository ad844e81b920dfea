#include "platform/environment.h"

#include "platform/paths.h"

namespace morvantide::platform {

std::tm Environment::toLocalTime(SystemTime time) const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return local;
}

SystemTime Environment::fromLocalTime(const std::tm& local) const {
  std::tm copy = local;
  copy.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&copy));
}

std::optional<std::string> privateTemporaryDirectory(const FileSystem& fs, const std::optional<std::string>& tmpdir,
                                                     const std::filesystem::path& home, std::uint32_t uid) {
  if (!tmpdir || tmpdir->empty() || tmpdir->front() != '/') return std::nullopt;
  const auto folder = standardPath(*tmpdir);
  auto status = fs.status(folder, FollowLinks::no);
  if (!status || status->type != FileType::directory) return std::nullopt;
  if (status->owner != uid) return std::nullopt;
  if ((status->mode & 0022) != 0) return std::nullopt;
  // The home folder or one of its ancestors, also where home really lies when it is reached
  // through a link: its entries would be the user's own files.
  if (isSameOrInside(home, folder) || isSameOrInside(resolvedPath(fs, home), resolvedPath(fs, folder))) {
    return std::nullopt;
  }
  return folder.string() + "/";
}

}  // namespace morvantide::platform

#include "engine/storage/file_shredder.h"

#include <algorithm>
#include <climits>

#include "core/crypto_library.h"
#include "platform/paths.h"

namespace morvantide::engine {

FileShredder::FileShredder(const platform::FileSystem& fs, RandomSource random, std::size_t chunkBytes)
    : fs_(fs), random_(random ? std::move(random) : RandomSource(systemRandomBytes)),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)) {}

bool FileShredder::systemRandomBytes(std::span<std::byte> buffer) {
  const auto* crypto = CryptoLibrary::get();
  if (crypto == nullptr) return false;
  while (!buffer.empty()) {
    const std::size_t n = std::min<std::size_t>(buffer.size(), INT_MAX);
    if (crypto->randomBytes(reinterpret_cast<unsigned char*>(buffer.data()), static_cast<int>(n)) != 1) return false;
    buffer = buffer.subspan(n);
  }
  return true;
}

std::vector<std::filesystem::path> FileShredder::shred(const std::vector<std::filesystem::path>& urls) const {
  std::vector<std::filesystem::path> failed;
  for (const auto& url : urls) {
    if (!overwriteThenDelete(url)) failed.push_back(url);
  }
  return failed;
}

bool FileShredder::overwriteThenDelete(const std::filesystem::path& url) const {
  // A path in any other form ("x/", "a/../b", relative) is not taken to mean a file.
  if (!url.is_absolute() || platform::standardPathText(url) != url.native() || !url.has_filename()) return false;
  // Every later step names the file in this folder, never by its path again.
  const auto folder = fs_.openFolder(url.parent_path());
  if (!folder) return false;
  const std::string name = url.filename().string();
  // The item itself, never what a link points to.
  const auto looked = fs_.statusIn(*folder, name);
  // An item that cannot be looked at is not removed unseen: removing it would report as shredded
  // a file whose bytes were never overwritten.
  if (!looked) return false;
  if (looked->type != platform::FileType::regular) return false;
  // Overwriting a file with other names would put random bytes under names the user did not pick;
  // so would one that a bind mount shows here from another place.
  if (looked->linkCount > 1 || looked->mountRoot) return false;
  if (looked->size > 0 && !overwrite(*folder, name, *looked)) return false;
  // Only while the name still names the file overwritten.
  return fs_.removeFileIn(*folder, name, *looked).ok();
}

bool FileShredder::overwrite(const platform::FolderHandle& folder, const std::string& name,
                             const platform::FileStatus& looked) const {
  auto file = fs_.openRegularFileForWritingIn(folder, name);
  if (!file) return false;
  const platform::FileStatus& opened = (*file)->status();
  // The file opened must be the one looked at: the name may have been given to another meanwhile,
  // or another file mounted over it.
  if (opened.device != looked.device || opened.inode != looked.inode || opened.linkCount > 1 || opened.mountRoot) {
    return false;
  }
  const std::int64_t size = opened.size;
  std::vector<std::byte> chunk(static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(chunkBytes_))));
  for (int pass = 0; pass < passes; ++pass) {
    for (std::int64_t offset = 0; offset < size;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(chunk.size())));
      const std::span<std::byte> bytes(chunk.data(), n);
      if (!random_(bytes)) return false;
      if (!(*file)->writeAt(offset, bytes)) return false;
      offset += static_cast<std::int64_t>(n);
    }
    // Without this the passes could meet in the page cache and only the last reach the disk.
    if (!(*file)->syncData()) return false;
  }
  return true;
}

}  // namespace morvantide::engine

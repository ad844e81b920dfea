#include "platform/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "platform/linux/posix_file_system.h"

namespace morvantide::platform {

ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), status_(other.status_) { other.fd_ = -1; }

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    status_ = other.status_;
    other.fd_ = -1;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> ReadableFile::read(std::span<std::byte> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return systemError(errno, "read");
  }
}

Result<std::size_t> ReadableFile::readAt(std::int64_t offset, std::span<std::byte> buffer) {
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return systemError(errno, "read");
  }
}

void ReadableFile::dropCachedPages() { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED); }

const FileSystem& systemFileSystem() {
  static const PosixFileSystem instance;
  return instance;
}

bool exists(const FileSystem& fs, const std::filesystem::path& path) {
  return fs.status(path, FollowLinks::yes).ok();
}

bool isDirectory(const FileSystem& fs, const std::filesystem::path& path) {
  auto status = fs.status(path, FollowLinks::yes);
  return status && status->type == FileType::directory;
}

Status writeFileAtomically(const FileSystem& fs, const std::filesystem::path& path, std::string_view contents) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const auto temporary = path.parent_path() / ("." + path.filename().string() + ".tmp-" + std::to_string(random()));
  if (auto status = fs.createFileExclusive(temporary, contents); !status) return status;
  if (auto status = fs.replace(temporary, path); !status) {
    (void)fs.removeEntry(temporary);
    return status;
  }
  return {};
}

}  // namespace morvantide::platform

/*
 * Creates scratch files for reading and writing that never reuse an existing name or follow a
 * final link, and wraps each descriptor in a ScratchFile that owns it and closes it when
 * destroyed.
 */
#include "platform/linux/posix_scratch_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace morvantide::platform {
namespace {

class PosixScratchFile final : public ScratchFile {
 public:
  explicit PosixScratchFile(int fd) : fd_(fd) {}
  ~PosixScratchFile() override { ::close(fd_); }
  PosixScratchFile(const PosixScratchFile&) = delete;
  PosixScratchFile& operator=(const PosixScratchFile&) = delete;

  Status write(std::span<const std::byte> bytes) override {
    // write may take only part of the bytes; the loop moves past what was written until all is
    // written.
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        // An interrupted write took nothing and is simply retried.
        if (errno == EINTR) continue;
        return systemError(errno, "write");
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
  }

  Status flushToDevice() override {
    if (::fdatasync(fd_) != 0) return systemError(errno, "fdatasync");
    // Only clean pages can be dropped, hence after the sync. Advice that is not taken leaves the
    // pages cached; the read is then faster than the device, never wrong.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    return {};
  }

  Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) override {
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
      // 0 means the offset is at or past the end; a short count can come before it.
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return systemError(errno, "read");
    }
  }

 private:
  int fd_;
};

}  // namespace

Result<std::unique_ptr<ScratchFile>> PosixScratchFiles::createNew(const std::filesystem::path& path) const {
  // O_EXCL makes an existing entry an error rather than a file to reuse, and O_NOFOLLOW refuses a
  // link in the last component; 0600 keeps the file to its owner.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return systemError(errno, "create " + path.string());
  return std::unique_ptr<ScratchFile>(std::make_unique<PosixScratchFile>(fd));
}

const ScratchFiles& systemScratchFiles() {
  static const PosixScratchFiles files;
  return files;
}

}  // namespace morvantide::platform

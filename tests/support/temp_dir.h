#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvantide::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away. Fixture homes are built inside it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

// Writes `contents` to `path`, creating the parent folders.
void writeFile(const std::filesystem::path& path, std::string_view contents);
// Writes a file of `size` bytes, all `fill`, creating the parent folders.
void writeFileOfSize(const std::filesystem::path& path, std::int64_t size, char fill = 'x');
// Creates the folder and its parents.
void makeDirectory(const std::filesystem::path& path);
// Creates a symbolic link at `link` pointing to `target`.
void makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);
// Sets the modification time of an entry (not following links), with utimensat.
void setModificationTime(const std::filesystem::path& path, std::chrono::system_clock::time_point time);
// Sets the access and the modification time of an entry (not following links).
void setAccessAndModificationTime(const std::filesystem::path& path, std::chrono::system_clock::time_point time);
// The allocated size of one entry as lstat reports it (st_blocks * 512).
std::int64_t allocatedSize(const std::filesystem::path& path);
// What `du -s --block-size=1` reports for `path`: the reference the disk-usage sizes answer to.
std::int64_t duBytes(const std::filesystem::path& path);
// Reads a whole file.
std::string readFile(const std::filesystem::path& path);
// What trash-cli's `trash-list`, another program reading the Trash, lists for the user whose home
// and data folder these are; nullopt where trash-cli is not installed.
std::optional<std::string> trashListOutput(const std::filesystem::path& home, const std::filesystem::path& dataHome);

}  // namespace morvantide::testing

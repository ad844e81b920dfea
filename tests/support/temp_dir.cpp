/*
 * Builds the filesystem fixtures tests stand on: a temporary folder that removes itself, files of
 * given contents or size, folders, links and set timestamps. It also has readers that report what
 * lstat, du and trash-list see. The helpers are independent of one another. Failures throw
 * std::runtime_error or a type derived from it, except in the TempDir destructor, which ignores
 * them, and readFile, which checks nothing. The du and trash-list helpers run shell commands
 * through popen and wrap the paths in single quotes.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace morvantide::testing {

// mkdtemp replaces the six X's in place with a unique suffix and creates the folder with
// owner-only permissions, so afterwards pattern holds the folder's real name.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvantide-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Where it really lies: code that follows no link refuses a fixture reached through one.
  path_ = std::filesystem::canonical(pattern);
}

TempDir::~TempDir() {
  // Errors are dropped because a destructor that throws would end the program, and a leftover
  // entry should not crash teardown.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::create_directories(path.parent_path());
  // trunc means that rewriting a file with shorter contents leaves no tail of the old ones.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // A failed open also shows up here, because writing to a stream that never opened sets its fail
  // state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeFileOfSize(const std::filesystem::path& path, std::int64_t size, char fill) {
  writeFile(path, std::string(static_cast<std::size_t>(size), fill));
}

void makeDirectory(const std::filesystem::path& path) { std::filesystem::create_directories(path); }

void makeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(target, link);
}

namespace {

// Division truncates toward zero, so times before the epoch leave a negative remainder that is
// then normalised. For example, -1.5 s is -1'500'000'000 ns, which gives sec -1 and nsec
// -500'000'000, then sec -2 and nsec 500'000'000.
timespec toTimespec(std::chrono::system_clock::time_point time) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  timespec spec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  if (spec.tv_nsec < 0) {
    spec.tv_nsec += 1'000'000'000;
    spec.tv_sec -= 1;
  }
  return spec;
}

void setTimes(const std::filesystem::path& path, const timespec (&times)[2]) {
  // AT_SYMLINK_NOFOLLOW sets the times of a link itself rather than of its target.
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat failed on " + path.string());
  }
}

}  // namespace

void setModificationTime(const std::filesystem::path& path, std::chrono::system_clock::time_point time) {
  // The first element is the access time. UTIME_OMIT leaves it as it is and makes its tv_sec
  // irrelevant.
  setTimes(path, {{0, UTIME_OMIT}, toTimespec(time)});
}

void setAccessAndModificationTime(const std::filesystem::path& path, std::chrono::system_clock::time_point time) {
  setTimes(path, {toTimespec(time), toTimespec(time)});
}

std::int64_t allocatedSize(const std::filesystem::path& path) {
  struct ::stat st{};
  if (::lstat(path.c_str(), &st) != 0) throw std::runtime_error("lstat failed on " + path.string());
  // POSIX counts st_blocks in 512-byte units whatever the filesystem's block size, so one 4 KiB
  // block reads as 8.
  return static_cast<std::int64_t>(st.st_blocks) * 512;
}

std::int64_t duBytes(const std::filesystem::path& path) {
  // -s sums the whole tree into one line. fscanf takes only the leading number, which is the byte
  // total before the tab and path.
  const std::string command = "du -s --block-size=1 '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  long long bytes = -1;
  const int read = std::fscanf(pipe, "%lld", &bytes);
  // A non-zero exit status or a missing number both throw, so the -1 sentinel is never returned.
  if (::pclose(pipe) != 0 || read != 1) throw std::runtime_error(command + " failed");
  return bytes;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::optional<std::string> trashListOutput(const std::filesystem::path& home, const std::filesystem::path& dataHome) {
  // The shell probe lets a test skip when the tool is absent instead of failing on a missing
  // command.
  if (std::system("command -v trash-list >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string command =
      "HOME='" + home.string() + "' XDG_DATA_HOME='" + dataHome.string() + "' trash-list 2>/dev/null";
  // The pclose deleter closes the pipe on every exit path. trash-list's exit status is not
  // checked, and its stderr is discarded.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output;
}

}  // namespace morvantide::testing

#include "platform/linux/posix_command_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace morvantide::platform {
namespace {

// Closes a descriptor once, when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A posix_spawn setup object, initialized on construction and destroyed with the scope.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { ok_ = Init(&object_) == 0; }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  ~SpawnObject() {
    if (ok_) Destroy(&object_);
  }
  bool ok() const { return ok_; }
  T* get() { return &object_; }

 private:
  T object_{};
  bool ok_ = false;
};

using SpawnFileActions = SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                     ::posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 128;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

// The child's setup: standard input from /dev/null, standard output to `output` (/dev/null when
// negative), standard error to /dev/null or beside standard output, every other descriptor
// closed; no blocked signal and SIGPIPE at its default, whatever this process has set up for its
// own threads; `flags` added.
bool prepare(SpawnFileActions& actions, SpawnAttributes& attributes, int output, StandardError standardError,
             short flags) {
  if (!actions.ok() || !attributes.ok()) return false;
  bool prepared = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
  prepared = prepared && (output >= 0
                              ? ::posix_spawn_file_actions_adddup2(actions.get(), output, STDOUT_FILENO) == 0
                              : ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null",
                                                                   O_WRONLY, 0) == 0);
  if (standardError == StandardError::discard) {
    // Nothing reads standard error, so it must not be a pipe: a program that writes more than a
    // pipe holds would block for ever.
    prepared = prepared &&
               ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
  } else {
    prepared = prepared && ::posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO) == 0;
  }
  prepared = prepared && ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) == 0;

  sigset_t empty;
  sigset_t defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  return prepared && ::posix_spawnattr_setsigmask(attributes.get(), &empty) == 0 &&
         ::posix_spawnattr_setsigdefault(attributes.get(), &defaults) == 0 &&
         ::posix_spawnattr_setflags(attributes.get(),
                                    static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | flags)) == 0;
}

// Starts the prepared child; its process id, or none when it could not be started. glibc reports
// a failed exec (missing or not executable program) as posix_spawn's own error.
std::optional<pid_t> spawn(const CommandLine& command, SpawnFileActions& actions, SpawnAttributes& attributes) {
  const std::string program = command.program.string();
  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0) {
    return std::nullopt;
  }
  return pid;
}

}  // namespace

std::optional<ProcessOutcome> PosixCommandRunner::execute(const CommandLine& command,
                                                          StandardError standardError) const {
  // A relative path would be looked up from whatever the working folder happens to be.
  if (!command.program.is_absolute()) return std::nullopt;

  std::array<int, 2> ends{-1, -1};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return std::nullopt;
  Descriptor readEnd(ends[0]);
  Descriptor writeEnd(ends[1]);

  SpawnFileActions actions;
  SpawnAttributes attributes;
  if (!prepare(actions, attributes, writeEnd.get(), standardError, 0)) return std::nullopt;
  const auto pid = spawn(command, actions, attributes);
  if (!pid) return std::nullopt;
  // Our copy of the write end must go, or the read below would never see the end.
  writeEnd.reset();

  ProcessOutcome outcome;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(readEnd.get(), buffer.data(), buffer.size());
    if (got > 0) {
      outcome.output.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  readEnd.reset();
  outcome.exitStatus = waitForExit(*pid);
  return outcome;
}

bool PosixCommandRunner::startDetached(const CommandLine& command) const {
  if (!command.program.is_absolute()) return false;
  SpawnFileActions actions;
  SpawnAttributes attributes;
  // A session of its own: it stays when this program's terminal or session goes.
  if (!prepare(actions, attributes, -1, StandardError::discard, POSIX_SPAWN_SETSID)) return false;
  const auto pid = spawn(command, actions, attributes);
  if (!pid) return false;
  // Reaped when it ends, whenever that is; nobody waits for it.
  std::thread([pid = *pid] { waitForExit(pid); }).detach();
  return true;
}

const CommandRunner& systemCommandRunner() {
  static const PosixCommandRunner runner;
  return runner;
}

}  // namespace morvantide::platform

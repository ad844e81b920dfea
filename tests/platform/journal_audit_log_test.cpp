// The audit log where journald does not run: its lines go to the syslog socket over one
// connection, kept from line to line, and where there is no socket it says so once.
#include "platform/linux/journal_audit_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace morvantide::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// A stand-in for the logging service: a datagram socket bound at `path`.
class SyslogSocket {
 public:
  explicit SyslogSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  }
  ~SyslogSocket() { ::close(fd_); }
  SyslogSocket(const SyslogSocket&) = delete;
  SyslogSocket& operator=(const SyslogSocket&) = delete;

  // What has arrived, without waiting for more.
  std::vector<std::string> received() const {
    std::vector<std::string> lines;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) lines.emplace_back(buffer, static_cast<std::size_t>(n));
    return lines;
  }

 private:
  int fd_;
};

class JournalAuditLogTest : public ::testing::Test {
 protected:
  fs::path socket() const { return dir_ / "log"; }

  testing::TempDir dir_;
  std::vector<std::string> warnings_;
  // No journald: the lines go to the syslog socket.
  JournalAuditLog log_{dir_ / "no-journal", socket(), [this](std::string_view text) { warnings_.emplace_back(text); }};
};

TEST_F(JournalAuditLogTest, LinesGoToSyslogOverTheOneConnectionMadeForTheFirst) {
  const SyslogSocket service(socket());
  log_.write("clean", "[Smart Clean] trashed /home/bob/.cache/a b (640 B)");
  // Without its name the socket is reached only through a connection made before.
  fs::remove(socket());
  log_.write("trash", "second");

  const auto lines = service.received();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], MatchesRegex("<14>[A-Z][a-z][a-z] [ 1-3][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] "
                                     "com\\.brellowfield\\.morvantide\\[" + std::to_string(::getpid()) +
                                     "\\]: \\[clean\\] \\[Smart Clean\\] trashed /home/bob/\\.cache/a b \\(640 B\\)"));
  EXPECT_THAT(lines[1], EndsWith("]: [trash] second"));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(JournalAuditLogTest, WithNoSocketItSaysOnceWhereItCannotWriteAndLooksNoMore) {
  for (int i = 0; i < 3; ++i) log_.write("clean", "dropped");
  const SyslogSocket late(socket());
  log_.write("clean", "after");

  EXPECT_TRUE(late.received().empty());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_THAT(warnings_[0], HasSubstr("cannot write its audit log to " + socket().string()));
}

// A logging service that restarts takes its socket away for a moment: a line written then is lost,
// and the lines after it reach the new socket.
TEST_F(JournalAuditLogTest, LinesAfterTheServiceRestartedReachItsNewSocket) {
  {
    const SyslogSocket first(socket());
    log_.write("clean", "before");
    fs::remove(socket());
  }
  log_.write("clean", "while it restarts");
  const SyslogSocket second(socket());
  log_.write("clean", "after");

  const auto lines = second.received();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], EndsWith("]: [clean] after"));
}

// The application runs in the user's locale (the toolkit sets it from the environment), and the
// logging service reads the time stamp in the C locale's month names, as syslog(3) writes it.
TEST_F(JournalAuditLogTest, TheTimeStampIsInTheCLocaleWhateverTheUsersLocale) {
  const std::string locales = (dir_ / "locales").string();
  fs::create_directories(locales);
  if (std::system(("localedef -i fr_FR -f UTF-8 " + locales + "/fr_FR.UTF-8 >/dev/null 2>&1").c_str()) != 0) {
    GTEST_SKIP() << "no localedef to make a French locale";
  }
  const char* before = std::getenv("LOCPATH");
  ::setenv("LOCPATH", locales.c_str(), 1);
  const std::string kept = std::setlocale(LC_TIME, nullptr);
  ASSERT_NE(std::setlocale(LC_TIME, "fr_FR.UTF-8"), nullptr);
  const SyslogSocket service(socket());
  log_.write("clean", "line");
  std::setlocale(LC_TIME, kept.c_str());
  if (before) ::setenv("LOCPATH", before, 1); else ::unsetenv("LOCPATH");

  const auto lines = service.received();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], MatchesRegex("<14>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] "
                                     "[0-9][0-9]:[0-9][0-9]:[0-9][0-9] com\\.brellowfield\\.morvantide\\[.*"));
}

}  // namespace
}  // namespace morvantide::platform

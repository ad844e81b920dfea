/*
 * These tests check how the program answers its command line. The first drives answerCommandLine
 * over a table of argument lists. An empty answer means the program goes on to start. Otherwise
 * the answer carries an exit status, a text, and whether that text goes to standard error. The
 * second test runs the built executable in a child process with no usable display, and checks its
 * output, its exit code, and that it leaves nothing in its runtime folder.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <vector>

#include "app/app.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

TEST(CommandLine, StartsWithItsOwnArgumentsAndTheToolkitsAndRefusesEverythingElse) {
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;  // -1: the program starts
    std::string firstLine;
  };
  // Toolkit options such as -style fusion, --platform=xcb and -reverse are let through, but the
  // program's own options take no =value.
  const std::vector<Case> cases{
      {{"morvantide"}, -1, ""},
      // Each of the program's own options with two dashes or one.
      {{"/usr/bin/morvantide", "-panel"}, -1, ""},
      {{"/usr/bin/morvantide", "--panel"}, -1, ""},
      {{"morvantide", "--scheduled-start", "-background-scan"}, -1, ""},
      {{"morvantide", "-scheduled-start", "--background-scan"}, -1, ""},
      {{"morvantide", "-style", "fusion", "--platform=xcb", "-reverse"}, -1, ""},
      {{"/usr/bin/morvantide", "--help"}, 0, "Usage: morvantide [OPTION]"},
      {{"morvantide", "-panel", "-h"}, 0, "Usage: morvantide [OPTION]"},
      {{"morvantide", "--version"}, 0, "Morvantide " + applicationVersion().toStdString()},
      {{"morvantide", "-version"}, 0, "Morvantide " + applicationVersion().toStdString()},
      {{"morvantide", "---panel"}, usageExitStatus, "morvantide: unknown option '---panel'"},
      {{"morvantide", "--panel=1"}, usageExitStatus, "morvantide: unknown option '--panel=1'"},
      {{"morvantide", "-background-scan=1"}, usageExitStatus, "morvantide: unknown option '-background-scan=1'"},
      {{"morvantide", "notes.txt"}, usageExitStatus, "morvantide: unexpected argument 'notes.txt'"},
      {{"morvantide", "-style"}, usageExitStatus, "morvantide: option '-style' needs a value"},
      // The first thing wrong is what is said, even before a later "--help".
      {{"morvantide", "-x", "--help"}, usageExitStatus, "morvantide: unknown option '-x'"},
  };
  for (const auto& c : cases) {
    // The last argument names the case in failure messages.
    const std::string name = c.arguments.back();
    const auto answer = answerCommandLine(c.arguments);
    // A negative status marks a case where the program must start, so no answer is expected.
    if (c.exitStatus < 0) {
      EXPECT_FALSE(answer) << name;
      continue;
    }
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->exitStatus, c.exitStatus) << name;
    // Only errors go to standard error. Help and version print to standard output with status 0.
    EXPECT_EQ(answer->toStandardError, c.exitStatus != 0) << name;
    // Only the first line is compared. For example, the help goes on past "Usage: morvantide
    // [OPTION]" with its list of options.
    EXPECT_EQ(answer->text.substr(0, answer->text.find('\n')), c.firstLine) << name;
    EXPECT_TRUE(answer->text.ends_with("\n")) << name;
    // Every usage error ends with the same hint line after its first line.
    if (c.exitStatus == usageExitStatus) {
      EXPECT_TRUE(answer->text.ends_with("\nTry 'morvantide --help' for more information.\n")) << name;
    }
  }
  // The help names every option the program takes, with two dashes.
  const auto help = answerCommandLine({"morvantide", "--help"})->text;
  for (const char* option : {"--panel", "--scheduled-start", "--background-scan", "--help", "--version"}) {
    // Two spaces before and a space after match an entry in the option list, not a mention in
    // running text.
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
  // No one-dash short forms such as -p or -b are listed.
  EXPECT_EQ(help.find("  -p"), std::string::npos);
  EXPECT_EQ(help.find("  -b"), std::string::npos);
}

// The real program: it answers and ends before its toolkit starts. Its display is one that cannot
// be opened, so a start that reached a window would fail; the runtime folder stays empty, so no
// instance began to listen.
TEST(CommandLine, TheProgramAnswersHelpVersionAndAWrongOptionWithoutAWindow) {
  struct Case {
    QString argument;
    int exitCode;
    QString out;
    QString err;
  };
  const std::vector<Case> cases{
      {QStringLiteral("--help"), 0, QStringLiteral("Usage: morvantide [OPTION]\n"), {}},
      {QStringLiteral("--version"), 0, QStringLiteral("Morvantide ") + applicationVersion() + QLatin1Char('\n'), {}},
      {QStringLiteral("--bogus"), usageExitStatus, {},
       QStringLiteral("morvantide: unknown option '--bogus'\nTry 'morvantide --help' for more information.\n")},
  };
  morvantide::testing::TempDir home;
  const QString root = QString::fromStdString(home.path().string());
  const QString runtime = root + QStringLiteral("/run");
  QDir(root).mkpath(QStringLiteral("run"));
  // The runtime folder gets owner-only access, as the XDG base directory rules require of a
  // runtime folder.
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), root);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  // Forces X11 with a display number nothing serves, and removes the Wayland display so it cannot
  // be chosen instead.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  for (const auto& c : cases) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MORVANTIDE_EXECUTABLE), {c.argument});
    // Gives the child process 20 seconds, so a start that hangs fails the test instead of stalling
    // it.
    ASSERT_TRUE(process.waitForFinished(20'000)) << c.argument.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.argument.toStdString();
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.argument.toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (c.exitCode == 0) {
      // Help goes on past its first line, so only the start of standard output is compared.
      EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
      EXPECT_EQ(err, QString()) << err.toStdString();
    } else {
      EXPECT_EQ(out, QString()) << out.toStdString();
      // A wrong option writes only to standard error, with its message and the hint line.
      EXPECT_EQ(err, c.err) << err.toStdString();
    }
    // Hidden entries count too, so a dot-named socket or lock file would fail the check.
    EXPECT_TRUE(QDir(runtime).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << c.argument.toStdString();
  }
}

}  // namespace
}  // namespace morvantide::app

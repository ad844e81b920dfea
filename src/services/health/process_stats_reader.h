#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"

namespace morvantide::services {

// An application the desktop lists as running, with its process.
struct RunningApplication {
  std::int32_t processIdentifier = 0;
  std::string name;
  // When that process started (see platform::UserProcess): a later process that was given the
  // same identifier is not this application.
  std::uint64_t processStartTime = 0;

  bool operator==(const RunningApplication&) const = default;
};

// The running processes with their CPU share and resident memory, and the heaviest of them for
// the CPU Monitor and Memory Optimizer screens. No state; a reading never fails (a process list
// that cannot be read is empty).
class ProcessStatsReader {
 public:
  struct ProcessStat {
    std::int32_t id = 0;
    // The last path component of the command.
    std::string name;
    std::int64_t memoryBytes = 0;
    // Percent of one processor.
    double cpuPercent = 0;
    // The running application with this process identifier, if the desktop lists one.
    std::optional<RunningApplication> runningApp;
    // The process that started it; 0 where the listing does not say.
    std::int32_t parentId = 0;

    bool operator==(const ProcessStat&) const = default;
  };

  // The applications the desktop lists as running; none is given where there is no such list.
  using RunningApplications = std::function<std::vector<RunningApplication>()>;

  explicit ProcessStatsReader(RunningApplications runningApplications = {})
      : runningApplications_(std::move(runningApplications)) {}
  virtual ~ProcessStatsReader() = default;

  // At most `limit` processes, highest CPU share first; equal shares keep the listing's order.
  std::vector<ProcessStat> topByCPU(std::size_t limit = 15) const;
  // At most `limit` processes, most resident memory first; equal sizes keep the listing's order.
  std::vector<ProcessStat> topByMemory(std::size_t limit) const;
  // topByMemory over byApplication(stats()): each running application is one entry.
  std::vector<ProcessStat> topByMemoryPerApplication(std::size_t limit) const;
  // `all` with each running application as one entry, as a user thinks of it: its process with
  // the memory of every process below it (its helpers, and what they started) added, and those
  // left out. A process below a second application counts for that one. Otherwise in the order
  // of `all`.
  static std::vector<ProcessStat> byApplication(std::vector<ProcessStat> all);
  // Every process in the listing's order, each with its running application. When two
  // applications give one identifier, the first listed is kept.
  std::vector<ProcessStat> stats() const;

 protected:
  // Every process in the listing's order, without running applications.
  virtual std::vector<ProcessStat> processes() const = 0;

 private:
  RunningApplications runningApplications_;
};

// The macOS source: "ps axo pid,rss,pcpu,comm".
class MacProcessStatsReader final : public ProcessStatsReader {
 public:
  inline static const platform::CommandLine command{"/bin/ps", {"axo", "pid,rss,pcpu,comm"}};

  explicit MacProcessStatsReader(const platform::CommandRunner& runner, RunningApplications running = {})
      : ProcessStatsReader(std::move(running)), runner_(runner) {}

  // After the heading line, lines split at blanks: identifier, resident kibibytes, CPU percent
  // (C notation) and the command, which is every further field joined by single blanks. A line
  // with fewer than four fields, or whose first three do not parse, is skipped.
  static std::vector<ProcessStat> parsePs(std::string_view text);

 protected:
  std::vector<ProcessStat> processes() const override;

 private:
  const platform::CommandRunner& runner_;
};

}  // namespace morvantide::services

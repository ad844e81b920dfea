/*
 * Lists every process under /proc with its resident memory and the CPU share it used over one
 * sample interval. takeReading snapshots the processors' total ticks and each process's parsed
 * stat line. processes() takes two such readings a sleep apart and compares them by identifier and
 * start time. It then turns pages into bytes and resolves each display name.
 */
#include "services/health/linux/linux_process_stats_reader.h"

#include <algorithm>
#include <limits>
#include <map>

#include "services/health/linux/kernel_text.h"
#include "services/parsers/text_fields.h"

namespace morvantide::services {
namespace {

// One snapshot: ticks summed over all processors, the processor count, and each process's stat
// keyed by identifier.
struct Reading {
  std::uint64_t totalTicks = 0;
  int processorCount = 0;
  std::map<std::int32_t, kernel_text::PidStat> processes;
};

Reading takeReading(const KernelFiles& files) {
  Reading reading;
  // The processors' ticks first, so that no process time read below is newer than they are.
  if (const auto text = files.read("proc/stat")) {
    if (const auto stat = kernel_text::parseProcStat(*text)) {
      reading.totalTicks = stat->totalTicks;
      reading.processorCount = stat->processorCount;
    }
  }
  for (const auto& name : files.list("proc")) {
    const auto id = text::parseInt32(name);
    // Entries of /proc whose names are not positive integers are not processes and are skipped.
    if (!id || *id <= 0) continue;
    const auto text = files.read(std::filesystem::path("proc") / name / "stat");
    if (!text) continue;  // it ended meanwhile
    if (auto stat = kernel_text::parsePidStat(*text)) reading.processes.emplace(*id, std::move(*stat));
  }
  return reading;
}

}  // namespace

std::vector<ProcessStatsReader::ProcessStat> LinuxProcessStatsReader::processes() const {
  const Reading before = takeReading(files_);
  env_.sleepFor(sampleInterval, {});
  const Reading after = takeReading(files_);

  // The interval as ticks of one processor.
  const double interval = after.totalTicks > before.totalTicks
                              ? static_cast<double>(after.totalTicks - before.totalTicks) /
                                    std::max(after.processorCount, 1)
                              : 0;
  // Floored at 1 so that the overflow test below never divides by zero.
  const std::int64_t pageSize = std::max<std::int64_t>(facts_.pageSize(), 1);
  std::vector<ProcessStat> stats;
  stats.reserve(after.processes.size());
  for (const auto& [id, now] : after.processes) {
    std::uint64_t used = now.cpuTicks;
    // The same identifier with another start time is a new process.
    if (const auto earlier = before.processes.find(id);
        earlier != before.processes.end() && earlier->second.startTime == now.startTime) {
      // A counter that went backwards gives 0 instead of a wrapped unsigned difference.
      used = now.cpuTicks >= earlier->second.cpuTicks ? now.cpuTicks - earlier->second.cpuTicks : 0;
    }
    // Saturates at the int64 maximum when residentPages times pageSize would not fit.
    const std::int64_t memory = now.residentPages > std::numeric_limits<std::int64_t>::max() / pageSize
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : now.residentPages * pageSize;
    // Example: 800 ticks over 4 processors is an interval of 200, so 50 ticks of a process shows
    // 25 percent; a process running on several processors can pass 100. If the total did not
    // advance, every share is 0.
    const double cpu = interval > 0 ? 100.0 * static_cast<double>(used) / interval : 0;
    const auto folder = std::filesystem::path("proc") / std::to_string(id);
    // The command line is read through the lambda, so it is fetched only if processName asks for
    // it.
    auto name = kernel_text::processName(files_.resolve(folder / "exe"), now.name,
                                         [&] { return files_.read(folder / "cmdline"); });
    // runningApp stays empty here; ProcessStatsReader::stats fills it in afterwards.
    stats.push_back({id, std::move(name), memory, cpu, std::nullopt, now.parentId});
  }
  return stats;
}

}  // namespace morvantide::services

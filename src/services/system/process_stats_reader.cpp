/*
 * Lists processes with their CPU share and memory, and picks the heaviest. stats() takes the
 * platform's processes() and, when a source of running applications is set, attaches the
 * application whose process id matches. topByCPU and topByMemory sort that list from the largest
 * value down and cut it to the limit. The Mac reader parses a command's text as columns: id,
 * kibibytes, CPU percent, command.
 */
#include "services/system/process_stats_reader.h"

#include <algorithm>
#include <limits>
#include <map>

#include "services/system/text_fields.h"

namespace morvantide::services {
namespace {

template <typename Key>
std::vector<ProcessStatsReader::ProcessStat> heaviest(std::vector<ProcessStatsReader::ProcessStat> all,
                                                      std::size_t limit, Key key) {
  // The sort is stable, so processes with equal values keep the order processes() gave.
  std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  if (all.size() > limit) all.resize(limit);
  return all;
}

// The last component of a command path; a trailing "/" does not end it.
std::string lastComponent(std::string_view command) {
  while (command.size() > 1 && command.back() == '/') command.remove_suffix(1);
  // For example, "/usr/bin/" is trimmed to "/usr/bin" and gives "bin"; "/" stays "/"; a name
  // without a slash is returned whole.
  const std::size_t slash = command.rfind('/');
  if (slash == std::string_view::npos || command.size() == 1) return std::string(command);
  return std::string(command.substr(slash + 1));
}

}  // namespace

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::topByCPU(std::size_t limit) const {
  return heaviest(stats(), limit, [](const ProcessStat& stat) { return stat.cpuPercent; });
}

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::topByMemory(std::size_t limit) const {
  return heaviest(stats(), limit, [](const ProcessStat& stat) { return stat.memoryBytes; });
}

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::stats() const {
  auto all = processes();
  if (!runningApplications_) return all;
  std::map<std::int32_t, RunningApplication> byProcess;
  for (auto& application : runningApplications_()) {
    // emplace never replaces, so of two applications with one id, the first one listed is kept.
    byProcess.emplace(application.processIdentifier, std::move(application));
  }
  for (auto& stat : all) {
    if (const auto found = byProcess.find(stat.id); found != byProcess.end()) stat.runningApp = found->second;
  }
  return all;
}

std::vector<ProcessStatsReader::ProcessStat> MacProcessStatsReader::processes() const {
  const auto text = runner_.run(command);
  return text ? parsePs(*text) : std::vector<ProcessStat>{};
}

std::vector<ProcessStatsReader::ProcessStat> MacProcessStatsReader::parsePs(std::string_view text) {
  constexpr std::int64_t bytesPerKibibyte = 1024;
  std::vector<ProcessStat> stats;
  const auto all = text::lines(text);
  // Starts at index 1 because the first line is the column header.
  for (std::size_t i = 1; i < all.size(); ++i) {
    const auto parts = text::fields(all[i], " ");
    if (parts.size() < 4) continue;
    const auto id = text::parseInt32(parts[0]);
    const auto kibibytes = text::parseInt64(parts[1]);
    const auto cpu = text::parseDouble(parts[2]);
    if (!id || !kibibytes || !cpu) continue;
    // A kibibyte count whose byte value would overflow 64 bits drops the whole line.
    if (*kibibytes > std::numeric_limits<std::int64_t>::max() / bytesPerKibibyte ||
        *kibibytes < std::numeric_limits<std::int64_t>::min() / bytesPerKibibyte) {
      continue;
    }
    std::string command(parts[3]);
    // A command may contain spaces, so its remaining fields are rejoined with single spaces before
    // its last path component is taken.
    for (std::size_t k = 4; k < parts.size(); ++k) command.append(" ").append(parts[k]);
    stats.push_back({*id, lastComponent(command), *kibibytes * bytesPerKibibyte, *cpu, std::nullopt});
  }
  return stats;
}

}  // namespace morvantide::services

/*
 * Ranks processes for the CPU and memory screens, and merges helper processes into the running
 * application above them. stats() takes the subclass's processes() listing and tags each entry
 * with the desktop application of the same identifier. The top functions sort that result and cut
 * it to the limit. The Mac source parses ps output into the same records.
 */
#include "services/health/process_stats_reader.h"

#include <algorithm>
#include <limits>
#include <map>

#include "core/saturating_sum.h"
#include "services/parsers/text_fields.h"

namespace morvantide::services {
namespace {

// Descending stable sort keeps equal keys in listing order; resize only shrinks, so a limit above
// the count returns everything.
template <typename Key>
std::vector<ProcessStatsReader::ProcessStat> heaviest(std::vector<ProcessStatsReader::ProcessStat> all,
                                                      std::size_t limit, Key key) {
  std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  if (all.size() > limit) all.resize(limit);
  return all;
}

// The last component of a command path; a trailing "/" does not end it.
std::string lastComponent(std::string_view command) {
  while (command.size() > 1 && command.back() == '/') command.remove_suffix(1);
  const std::size_t slash = command.rfind('/');
  // A bare "/" comes back unchanged and a command without a slash is its own name. Example:
  // "/usr/bin/foo/" loses its trailing slash and becomes "foo".
  if (slash == std::string_view::npos || command.size() == 1) return std::string(command);
  return std::string(command.substr(slash + 1));
}

}  // namespace

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::topByCPU(std::size_t limit) const {
  // Every call takes a fresh listing through stats(), with whatever delay the subclass's
  // processes() has; nothing is cached.
  return heaviest(stats(), limit, [](const ProcessStat& stat) { return stat.cpuPercent; });
}

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::topByMemory(std::size_t limit) const {
  return heaviest(stats(), limit, [](const ProcessStat& stat) { return stat.memoryBytes; });
}

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::topByMemoryPerApplication(std::size_t limit) const {
  return heaviest(byApplication(stats()), limit, [](const ProcessStat& stat) { return stat.memoryBytes; });
}

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::byApplication(std::vector<ProcessStat> all) {
  std::map<std::int32_t, std::size_t> byId;
  // For a duplicated identifier, emplace keeps the first index.
  for (std::size_t i = 0; i < all.size(); ++i) byId.emplace(all[i].id, i);
  // The application each process counts for: the nearest one above it. A chain no longer than
  // the listing ends even where a reading taken while processes came and went has a loop.
  const auto owner = [&](std::size_t index) -> std::optional<std::size_t> {
    auto parent = all[index].parentId;
    // A parentId of 0 means unknown and stops the climb.
    for (std::size_t steps = 0; steps < all.size() && parent > 0; ++steps) {
      const auto found = byId.find(parent);
      // Reaching the starting process again means a loop, and that process then gets no owner.
      if (found == byId.end() || found->second == index) return std::nullopt;
      // The first application up the chain wins, so a process under nested applications counts for
      // the nearer one.
      if (all[found->second].runningApp) return found->second;
      parent = all[found->second].parentId;
    }
    return std::nullopt;
  };
  std::vector<std::int64_t> memory;
  std::vector<bool> folded(all.size(), false);
  // Sums go into a separate vector so that each folded process adds only its own memory, read from
  // all, never an already summed total. Example: an app of 100 with helper 20 and that helper's
  // child 5 becomes 125.
  for (const auto& stat : all) memory.push_back(stat.memoryBytes);
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Applications are never folded, even one that sits below another.
    if (all[i].runningApp) continue;
    if (const auto application = owner(i)) {
      // saturatingAdd keeps the sum from overflowing int64.
      memory[*application] = saturatingAdd(memory[*application], all[i].memoryBytes);
      folded[i] = true;
    }
  }
  std::vector<ProcessStat> entries;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Folded processes are dropped; the rest keep their order and take their summed memory.
    if (folded[i]) continue;
    all[i].memoryBytes = memory[i];
    entries.push_back(std::move(all[i]));
  }
  return entries;
}

std::vector<ProcessStatsReader::ProcessStat> ProcessStatsReader::stats() const {
  auto all = processes();
  // Without a provider, runningApp stays as processes() left it.
  if (!runningApplications_) return all;
  std::map<std::int32_t, RunningApplication> byProcess;
  for (auto& application : runningApplications_()) {
    // emplace keeps the first application listed for an identifier.
    byProcess.emplace(application.processIdentifier, std::move(application));
  }
  for (auto& stat : all) {
    if (const auto found = byProcess.find(stat.id); found != byProcess.end()) stat.runningApp = found->second;
  }
  return all;
}

std::vector<ProcessStatsReader::ProcessStat> MacProcessStatsReader::processes() const {
  const auto text = runner_.run(command);
  // A failed run gives an empty listing.
  return text ? parsePs(*text) : std::vector<ProcessStat>{};
}

std::vector<ProcessStatsReader::ProcessStat> MacProcessStatsReader::parsePs(std::string_view text) {
  constexpr std::int64_t bytesPerKibibyte = 1024;
  std::vector<ProcessStat> stats;
  const auto all = text::lines(text);
  for (std::size_t i = 1; i < all.size(); ++i) {
    const auto parts = text::fields(all[i], " ");
    if (parts.size() < 4) continue;
    const auto id = text::parseInt32(parts[0]);
    const auto kibibytes = text::parseInt64(parts[1]);
    const auto cpu = text::parseDouble(parts[2]);
    if (!id || !kibibytes || !cpu) continue;
    // Sizes whose conversion to bytes would overflow int64, in either direction, are skipped.
    if (*kibibytes > std::numeric_limits<std::int64_t>::max() / bytesPerKibibyte ||
        *kibibytes < std::numeric_limits<std::int64_t>::min() / bytesPerKibibyte) {
      continue;
    }
    std::string command(parts[3]);
    // Splitting and rejoining turns any run of blanks inside the command into a single blank.
    for (std::size_t k = 4; k < parts.size(); ++k) command.append(" ").append(parts[k]);
    // parentId stays 0 because these columns carry no parent, so byApplication folds nothing for
    // this source.
    stats.push_back({*id, lastComponent(command), *kibibytes * bytesPerKibibyte, *cpu, std::nullopt});
  }
  return stats;
}

}  // namespace morvantide::services

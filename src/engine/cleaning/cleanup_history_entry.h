#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/common/clean_operation_logger.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// An item a cleaning action could not move to the Trash, by the name it is recorded under, and why.
struct CleanupFailure {
  std::string name;
  MoveFailureReason reason = MoveFailureReason::other;

  bool operator==(const CleanupFailure&) const = default;
};

// One recorded cleaning action: when, which feature, the names of the items it moved to the
// Trash and their total size, and the items whose move failed. Equal only when both stand for
// the same stored record, whatever their fields say.
struct CleanupHistoryEntry {
  // The store's persistent identifier of the record.
  std::int64_t id = 0;
  platform::SystemTime date{};
  std::string source;
  std::vector<std::string> itemNames;
  std::int64_t totalBytes = 0;
  // In the order they failed.
  std::vector<CleanupFailure> failures = {};

  bool operator==(const CleanupHistoryEntry& other) const { return id == other.id; }
};

}  // namespace morvantide::engine

template <>
struct std::hash<morvantide::engine::CleanupHistoryEntry> {
  std::size_t operator()(const morvantide::engine::CleanupHistoryEntry& entry) const noexcept {
    return std::hash<std::int64_t>{}(entry.id);
  }
};

/*
 * A scripted desktop session for tests: setters fill maps, sets and lists that the overrides
 * return, and terminate records each request instead of signalling. One mutex guards every member,
 * so setters from the test and queries from workers may interleave. Answers reflect the script as
 * it stands at each call, so changing it between calls changes later answers only.
 */
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop_session.h"

namespace morvantide::platform::testing {

// A session of scripted applications, programs and processes that signals nothing: it records
// which processes it was asked to end. Thread-safe, as the real one is called from workers.
class FakeDesktopSession final : public DesktopSession {
 public:
  void setCurrentDesktops(std::vector<std::string> desktops) {
    std::lock_guard lock(mutex_);
    desktops_ = std::move(desktops);
  }
  void setApplications(std::vector<DesktopApplication> applications) {
    std::lock_guard lock(mutex_);
    applications_ = std::move(applications);
  }
  void addDesktopEntry(std::string id) {
    std::lock_guard lock(mutex_);
    entries_.insert(std::move(id));
  }
  // An entry of this id that the menus show under `name`.
  void addApplicationName(const std::string& id, std::string name) {
    std::lock_guard lock(mutex_);
    // The id also becomes a desktop entry, so hasDesktopEntry and desktopFileIds see it without a
    // separate addDesktopEntry.
    entries_.insert(id);
    names_[id] = std::move(name);
  }
  void addProgram(const std::string& name, std::filesystem::path path) {
    std::lock_guard lock(mutex_);
    programs_[name] = std::move(path);
  }
  void setProcesses(std::vector<UserProcess> processes) {
    std::lock_guard lock(mutex_);
    processes_ = std::move(processes);
  }
  void setOwnProcessId(std::int32_t id) {
    std::lock_guard lock(mutex_);
    ownId_ = id;
  }

  std::vector<std::string> currentDesktops() const override {
    std::lock_guard lock(mutex_);
    return desktops_;
  }
  std::vector<DesktopApplication> desktopApplications() const override {
    std::lock_guard lock(mutex_);
    return applications_;
  }
  bool hasDesktopEntry(std::string_view desktopFileId) const override {
    std::lock_guard lock(mutex_);
    // entries_ is a set: an id added twice counts once.
    return entries_.contains(std::string(desktopFileId));
  }
  std::optional<std::string> applicationName(std::string_view desktopFileId) const override {
    std::lock_guard lock(mutex_);
    const auto found = names_.find(std::string(desktopFileId));
    if (found == names_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> desktopFileIds() const override {
    std::lock_guard lock(mutex_);
    // Ids come out in sorted order, not the order they were added.
    return {entries_.begin(), entries_.end()};
  }
  std::optional<std::filesystem::path> findProgram(std::string_view name) const override {
    std::lock_guard lock(mutex_);
    const auto found = programs_.find(std::string(name));
    if (found == programs_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<UserProcess> userProcesses() const override {
    std::lock_guard lock(mutex_);
    return processes_;
  }
  std::int32_t ownProcessId() const override {
    std::lock_guard lock(mutex_);
    return ownId_;
  }
  // Records the request; "sent" when the process is among the scripted ones.
  bool terminate(const UserProcess& process) const override {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so requests for processes that are not scripted still show up in
    // terminated().
    terminated_.push_back(process);
    for (const auto& running : processes_) {
      // Matched by isSameProcess rather than equality; processes_ is not changed, so an ended
      // process still appears in userProcesses.
      if (running.isSameProcess(process)) return true;
    }
    return false;
  }

  std::vector<UserProcess> terminated() const {
    std::lock_guard lock(mutex_);
    return terminated_;
  }

 private:
  // mutable so the const overrides can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> desktops_;
  std::vector<DesktopApplication> applications_;
  std::set<std::string> entries_;
  std::map<std::string, std::string> names_;
  std::map<std::string, std::filesystem::path> programs_;
  std::vector<UserProcess> processes_;
  // The id reported until setOwnProcessId changes it.
  std::int32_t ownId_ = 1;
  // mutable because terminate is const yet must record each request.
  mutable std::vector<UserProcess> terminated_;
};

}  // namespace morvantide::platform::testing

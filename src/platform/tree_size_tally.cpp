#include "platform/tree_size_tally.h"

#include <algorithm>

#include "platform/paths.h"

namespace morvantide::platform {

TreeSizeTally::TreeSizeTally(const std::vector<std::filesystem::path>& roots, SizeRule rule, SharedContent shared)
    : diskUsage_(rule == SizeRule::diskUsage),
      countedOnce_(shared == SharedContent::countedOnce),
      bases_(roots),
      nestedBelow_(roots.size()) {
  // A root inside another is measured within the walk of the nearest one that holds it; of two
  // equal roots, the later lies in the earlier. Found by looking up each root's folders, so that
  // a home of many entries costs no more than a few lookups each.
  std::map<std::filesystem::path, std::size_t> first;
  for (std::size_t i = 0; i < roots.size(); ++i) first.emplace(roots[i], i);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    auto& root = roots_.emplace_back();
    root.path = roots[i];
    if (const auto same = first.at(roots[i]); same != i) root.holder = same;
    for (auto folder = roots[i]; !root.holder && folder.has_relative_path(); folder = folder.parent_path()) {
      if (const auto found = first.find(folder.parent_path()); found != first.end()) root.holder = found->second;
      if (folder == folder.parent_path()) break;
    }
  }
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (!roots_[i].holder) continue;
    nested_.push_back(i);
    for (std::optional<std::size_t> holder = roots_[i].holder; holder; holder = roots_[*holder].holder) {
      if (*holder != i && roots[*holder] != roots[i]) {
        nestedBelow_[*holder].emplace_back(roots[i].lexically_relative(roots[*holder]).string(), i);
      }
    }
  }
}

std::size_t TreeSizeTally::groupOf(std::size_t root) const {
  while (roots_[root].holder) root = *roots_[root].holder;
  return root;
}

std::size_t TreeSizeTally::scopeOf(std::size_t root) const { return countedOnce_ ? 0 : groupOf(root); }

void TreeSizeTally::add(std::size_t root, std::int64_t bytes) {
  for (std::optional<std::size_t> r = root; r; r = roots_[*r].holder) roots_[*r].bytes += bytes;
}

std::vector<TreeSizeTally::Folder> TreeSizeTally::start(const StatusReader& statusOf, const std::stop_token& stop) {
  std::vector<Folder> folders;
  if (stop.stop_requested()) return folders;  // no root reached: none whole
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i].holder) continue;
    if (auto folder = startRoot(i, statusOf(roots_[i].path))) folders.push_back(std::move(*folder));
  }
  // Roots that are files, or mounts put off, leave nothing to list yet.
  return folders.empty() ? nextFolders(statusOf) : folders;
}

std::optional<TreeSizeTally::Folder> TreeSizeTally::startRoot(std::size_t root, const std::optional<SizedEntry>& entry,
                                                             bool late) {
  roots_[root].reached = true;
  if (!entry) return std::nullopt;  // missing: 0
  if (!entry->folder) {
    if (!diskUsage_ || entry->links < 2) {
      add(root, entry->bytes);
    } else {
      const std::lock_guard lock(mutex_);
      linkedFile(root, *entry);
    }
    return std::nullopt;
  }
  Folder folder{root, std::string(), root, entry->device};
  ++roots_[groupOf(root)].pending;
  if (diskUsage_ && (entry->mountRoot || late)) {
    putOff_.push_back({std::move(folder), *entry});
    return std::nullopt;
  }
  if (diskUsage_) {
    reached_.emplace(scopeOf(root), entry->device, entry->inode);
    add(root, entry->bytes);
  }
  return folder;
}

std::optional<std::size_t> TreeSizeTally::rootAt(std::size_t base, const std::string& path) const {
  for (const auto& [relative, root] : nestedBelow_[base]) {
    if (relative == path && !roots_[root].reached) return root;
  }
  return std::nullopt;
}

void TreeSizeTally::listed(Listing& listing, std::vector<Folder>& children) {
  const Folder& in = listing.folder;
  std::int64_t bytes = listing.bytes;
  std::int64_t waiting = 0;  // subfolders to list, now or later
  std::vector<Identity> reached;
  for (auto& [name, entry] : listing.subfolders) {
    std::string path = in.path.empty() ? std::move(name) : in.path + '/' + name;
    const std::size_t root = rootAt(in.base, path).value_or(in.root);
    Folder folder{in.base, std::move(path), root, entry.device};
    ++waiting;
    if (root != in.root) roots_[root].reached = true;
    if (diskUsage_) {
      // A mount's root waits: it may show a folder that the walk reaches elsewhere. A kernel that
      // does not mark a mount's root still shows a mount of another disk by its device.
      if (entry.mountRoot || entry.device != in.device) {
        const std::lock_guard lock(mutex_);
        putOff_.push_back({std::move(folder), entry});
        continue;
      }
      reached.emplace_back(scopeOf(root), entry.device, entry.inode);
      if (root == in.root) {
        bytes += entry.bytes;
      } else {
        add(root, entry.bytes);
      }
    }
    children.push_back(std::move(folder));
  }
  if (!listing.linkedFiles.empty()) {
    const std::lock_guard lock(mutex_);
    for (const auto& file : listing.linkedFiles) linkedFile(in.root, file);
  }
  if (!reached.empty()) {
    auto& shard = reachedShards_[std::get<2>(reached.front()) % reachedShards_.size()];
    const std::lock_guard lock(shard.mutex);
    shard.folders.insert(shard.folders.end(), reached.begin(), reached.end());
  }
  add(in.root, bytes);
  // Its subfolders wait now, and the folder itself is done.
  roots_[groupOf(in.root)].pending += waiting - 1;
}

void TreeSizeTally::linkedFile(std::size_t root, const SizedEntry& entry) {
  auto& file = linked_[{scopeOf(root), entry.device, entry.inode}];
  file.bytes = entry.bytes;
  // Once for each root that holds it: the one it was met in and those around it.
  for (std::optional<std::size_t> r = root; r; r = roots_[*r].holder) {
    if (std::find(file.roots.begin(), file.roots.end(), *r) != file.roots.end()) continue;
    file.roots.push_back(*r);
    roots_[*r].bytes += entry.bytes;
  }
}

void TreeSizeTally::unreadable(const Folder& in, bool shortOfResources) {
  if (shortOfResources) {
    for (std::optional<std::size_t> r = in.root; r; r = roots_[*r].holder) roots_[*r].shortOfResources = true;
  }
  --roots_[groupOf(in.root)].pending;
}

std::vector<TreeSizeTally::Folder> TreeSizeTally::nextFolders(const StatusReader& statusOf) {
  std::vector<Folder> folders;
  while (folders.empty()) {
    if (!putOff_.empty()) {
      // The folders that hold the roots count as reached: a mount that shows one again inside a
      // root leads back up, as a loop does.
      for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].holder) continue;
        if (const auto parent = statusOf(roots_[i].path.parent_path()); parent && parent->folder) {
          reached_.emplace(scopeOf(i), parent->device, parent->inode);
        }
      }
      for (auto& shard : reachedShards_) {
        reached_.insert(shard.folders.begin(), shard.folders.end());
        shard.folders.clear();
      }
      // In a fixed order, so that which of two mounts of one folder counts never depends on the
      // order of the listing.
      auto waiting = std::move(putOff_);
      putOff_.clear();
      const auto fullPath = [&](const PutOff& p) { return bases_[p.folder.base] / p.folder.path; };
      std::sort(waiting.begin(), waiting.end(), [&](const PutOff& a, const PutOff& b) {
        return std::pair(groupOf(a.folder.root), fullPath(a)) < std::pair(groupOf(b.folder.root), fullPath(b));
      });
      for (auto& mount : waiting) {
        const std::size_t root = mount.folder.root;
        if (!reached_.emplace(scopeOf(root), mount.entry.device, mount.entry.inode).second) {
          --roots_[groupOf(root)].pending;  // shown already: counted where it was reached
          continue;
        }
        add(root, mount.entry.bytes);
        // Opened by its own path from now on, as a root is.
        if (!mount.folder.path.empty()) {
          bases_.push_back(fullPath(mount));
          auto& nested = nestedBelow_.emplace_back();
          for (const auto root : nested_) {
            if (roots_[root].holder && !roots_[root].reached && isStrictlyInside(roots_[root].path, bases_.back())) {
              nested.emplace_back(roots_[root].path.lexically_relative(bases_.back()).string(), root);
            }
          }
          mount.folder.base = bases_.size() - 1;
          mount.folder.path.clear();
        }
        folders.push_back(std::move(mount.folder));
      }
      continue;
    }
    // A root inside another that its walk did not meet as a folder (behind a link, in a mount
    // shown elsewhere, or named twice) is measured on its own, once what was reached is known.
    for (const auto i : nested_) {
      if (!roots_[i].holder || roots_[i].reached) continue;
      roots_[i].holder.reset();
      if (auto folder = startRoot(i, statusOf(roots_[i].path), true)) folders.push_back(std::move(*folder));
    }
    if (folders.empty() && putOff_.empty()) break;
  }
  return folders;
}

std::vector<TreeSize> TreeSizeTally::finish(bool stopped) {
  std::vector<bool> complete(roots_.size());
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const auto& group = roots_[groupOf(i)];
    complete[i] = roots_[i].reached && !roots_[i].shortOfResources && !(stopped && group.pending > 0);
  }
  if (countedOnce_) {
    // A file with names in several roots counts in the first whole one that holds it (and in the
    // roots around that one), as du counts it in the first folder it meets it in.
    for (const auto& [identity, file] : linked_) {
      std::optional<std::size_t> keeper;
      for (const auto root : file.roots) {
        const auto group = groupOf(root);
        if (complete[group] && (!keeper || group < *keeper)) keeper = group;
      }
      if (!keeper) continue;
      for (const auto root : file.roots) {
        if (groupOf(root) != *keeper) roots_[root].bytes -= file.bytes;
      }
    }
  }
  std::vector<TreeSize> sizes;
  for (std::size_t i = 0; i < roots_.size(); ++i) sizes.push_back({roots_[i].bytes.load(), complete[i]});
  return sizes;
}

}  // namespace morvantide::platform

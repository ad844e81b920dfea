#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/compact_path_list.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// The shown entries of a list of files, in the order they were added, kept as compactly as their
// paths (see CompactPathList): a list of a hundred thousand duplicates carries what each of its
// files was when the search listed it. The folders the entries lie below are few (the content
// folders, and the roots of file systems mounted below them) and each is kept once; what an entry
// was takes no more room than its path's text. A file no search found has none. An empty list
// takes the room of one pointer: a search keeps thousands of them, and moves its groups about as
// it sorts them.
class ShownEntryList {
 public:
  ShownEntryList() = default;
  ShownEntryList(const ShownEntryList& other);
  ShownEntryList& operator=(const ShownEntryList& other);
  ShownEntryList(ShownEntryList&&) noexcept = default;
  ShownEntryList& operator=(ShownEntryList&&) noexcept = default;
  ~ShownEntryList();

  void push_back(const std::optional<platform::ShownEntry>& entry);
  // Adds the entry `relative` below `base` that was `identity`, `base` the root of `baseMount` when
  // the walk found the entry on a mount of its own (see platform::ShownEntry).
  void push_back(std::string_view base, std::string_view relative, const platform::EntryIdentity& identity,
                 const std::optional<platform::MountIdentity>& baseMount = std::nullopt);
  // Adds the entry of file `index` of `from`, as it is kept there.
  void push_back(const ShownEntryList& from, std::size_t index);

  // Room for `count` entries whose relative paths take `relativeBytes` of text in all.
  void reserve(std::size_t count, std::size_t relativeBytes);

  std::size_t size() const { return entries_ ? entries_->kept.size() : 0; }
  // The entry of file `index`, or none when it has none.
  std::optional<platform::ShownEntry> operator[](std::size_t index) const;
  // Where the entry of file `index` lies, as text, into `text`; empty when it has none.
  void pathText(std::size_t index, std::string& text) const;

  // The same entries in the same order.
  bool operator==(const ShownEntryList& other) const;

 private:
  // What one entry was, and which of the list's folders it lies below.
  struct Kept {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    platform::SystemTime modified{};
    platform::SystemTime changed{};
    std::uint32_t base = 0;
    platform::FileType type = platform::FileType::other;
  };
  struct Entries {
    CompactPathList bases;      // each folder once, in the order first met
    std::vector<std::optional<platform::MountIdentity>> baseMounts;  // the mount at each folder
    CompactPathList relatives;  // empty for a file without an entry
    std::vector<Kept> kept;
  };

  Entries& entries();
  std::uint32_t baseIndex(std::string_view base, const std::optional<platform::MountIdentity>& mount);

  std::unique_ptr<Entries> entries_;  // none until the first entry
};

}  // namespace morvantide::engine

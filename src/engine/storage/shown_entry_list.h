#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/compact_path_list.h"
#include "platform/file_system.h"

namespace morvantide::engine {

// The shown entries of a list of files, in the order they were added, kept as compactly as their
// paths (see CompactPathList): a list of a hundred thousand duplicates carries what each of its
// files was when the search listed it. A file no search found has none.
class ShownEntryList {
 public:
  void push_back(const std::optional<platform::ShownEntry>& entry);
  // Adds the entry `relative` below `base` that was `identity` (see platform::ShownEntry).
  void push_back(std::string_view base, std::string_view relative, const platform::EntryIdentity& identity);
  // Adds the entry of file `index` of `from`, as it is kept there.
  void push_back(const ShownEntryList& from, std::size_t index);

  // Room for `count` entries whose bases and relative paths take `baseBytes` and `relativeBytes`
  // of text in all.
  void reserve(std::size_t count, std::size_t baseBytes, std::size_t relativeBytes);

  std::size_t size() const { return identities_.size(); }
  // The entry of file `index`, or none when it has none.
  std::optional<platform::ShownEntry> operator[](std::size_t index) const;
  // Where the entry of file `index` lies, as text, into `text`; empty when it has none.
  void pathText(std::size_t index, std::string& text) const;

  bool operator==(const ShownEntryList&) const = default;

 private:
  CompactPathList bases_;
  CompactPathList relatives_;  // empty for a file without an entry
  std::vector<platform::EntryIdentity> identities_;
};

}  // namespace morvantide::engine

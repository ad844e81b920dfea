/*
 * Stores a list of optional shown entries as parallel arrays inside one lazily allocated Entries
 * block: each entry's relative path in relatives, and its identity plus an index into a table of
 * distinct base folders and their mounts in kept. baseIndex interns each base and mount pair, the
 * push_back overloads append to both arrays in step, and operator[] and pathText rebuild an entry
 * or its path from them. An entry without a shown entry is marked by an empty relative path beside
 * a default Kept. Copying duplicates the whole block.
 */
#include "engine/storage/shown_entry_list.h"

#include <algorithm>

namespace morvantide::engine {

ShownEntryList::ShownEntryList(const ShownEntryList& other)
    : entries_(other.entries_ ? std::make_unique<Entries>(*other.entries_) : nullptr) {}

ShownEntryList& ShownEntryList::operator=(const ShownEntryList& other) {
  if (this != &other) entries_ = other.entries_ ? std::make_unique<Entries>(*other.entries_) : nullptr;
  return *this;
}

ShownEntryList::~ShownEntryList() = default;

// Every writer calls entries() first, so the block exists before the same method dereferences
// entries_ directly.
ShownEntryList::Entries& ShownEntryList::entries() {
  if (!entries_) entries_ = std::make_unique<Entries>();
  return *entries_;
}

std::uint32_t ShownEntryList::baseIndex(std::string_view base, const std::optional<platform::MountIdentity>& mount) {
  auto& bases = entries().bases;
  auto& mounts = entries_->baseMounts;
  // A list's folders are few: the last one met is nearly always the one asked for.
  for (std::size_t i = bases.size(); i-- > 0;) {
    if (bases[i] == base && mounts[i] == mount) return static_cast<std::uint32_t>(i);
  }
  // Most lists lie below one folder or two: each takes the room of its text, not a first block.
  bases.reserve(bases.size() + 1, base.size());
  bases.push_back(base);
  mounts.push_back(mount);
  return static_cast<std::uint32_t>(bases.size() - 1);
}

void ShownEntryList::push_back(const std::optional<platform::ShownEntry>& entry) {
  if (!entry) {
    entries().relatives.push_back(std::string_view());
    entries().kept.push_back({});
    return;
  }
  push_back(std::string_view(entry->base.native()), std::string_view(entry->relative.native()), entry->identity,
            entry->baseMount);
}

void ShownEntryList::push_back(std::string_view base, std::string_view relative,
                               const platform::EntryIdentity& identity,
                               const std::optional<platform::MountIdentity>& baseMount) {
  const std::uint32_t index = baseIndex(base, baseMount);
  entries().relatives.push_back(relative);
  entries_->kept.push_back({identity.device, identity.inode, identity.modified, identity.changed, index, identity.type});
}

void ShownEntryList::push_back(const ShownEntryList& from, std::size_t index) {
  const auto& source = *from.entries_;
  const auto& kept = source.kept[index];
  // An entry without a shown entry in `from` stays one here; otherwise its base is interned again
  // in this list, because base indexes belong to each list.
  if (source.relatives[index].empty()) {
    push_back(std::nullopt);
    return;
  }
  const std::uint32_t base = baseIndex(source.bases[kept.base], source.baseMounts[kept.base]);
  entries().relatives.push_back(source.relatives[index]);
  entries_->kept.push_back(kept);
  entries_->kept.back().base = base;
}

void ShownEntryList::reserve(std::size_t count, std::size_t relativeBytes) {
  entries().relatives.reserve(count, relativeBytes);
  entries_->kept.reserve(count);
}

std::optional<platform::ShownEntry> ShownEntryList::operator[](std::size_t index) const {
  // A shown entry's relative path is never empty.
  const auto& source = *entries_;
  if (source.relatives[index].empty()) return std::nullopt;
  const auto& kept = source.kept[index];
  return platform::ShownEntry{source.bases.path(kept.base), source.relatives.path(index),
                              {kept.device, kept.inode, kept.type, kept.modified, kept.changed},
                              source.baseMounts[kept.base]};
}

void ShownEntryList::pathText(std::size_t index, std::string& text) const {
  text.clear();
  const auto& source = *entries_;
  if (source.relatives[index].empty()) return;
  text += source.bases[source.kept[index].base];
  // A separator is added only when the base lacks a trailing one, e.g. base / and relative a/b
  // give /a/b.
  if (!text.ends_with('/')) text += '/';
  text += source.relatives[index];
}

bool ShownEntryList::operator==(const ShownEntryList& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    if ((*this)[i] != other[i]) return false;
  }
  return true;
}

}  // namespace morvantide::engine

#include "engine/storage/shown_entry_list.h"

namespace morvantide::engine {

void ShownEntryList::push_back(const std::optional<platform::ShownEntry>& entry) {
  bases_.push_back(entry ? entry->base : std::filesystem::path());
  relatives_.push_back(entry ? entry->relative : std::filesystem::path());
  identities_.push_back(entry ? entry->identity : platform::EntryIdentity{});
}

std::optional<platform::ShownEntry> ShownEntryList::operator[](std::size_t index) const {
  // A shown entry's relative path is never empty.
  if (relatives_[index].empty()) return std::nullopt;
  return platform::ShownEntry{bases_.path(index), relatives_.path(index), identities_[index]};
}

std::string ShownEntryList::pathText(std::size_t index) const {
  if (relatives_[index].empty()) return {};
  const auto base = bases_[index];
  return std::string(base) + (base.ends_with('/') ? "" : "/") + std::string(relatives_[index]);
}

}  // namespace morvantide::engine

#include "engine/storage/shown_entry_list.h"

namespace morvantide::engine {

void ShownEntryList::push_back(const std::optional<platform::ShownEntry>& entry) {
  bases_.push_back(entry ? entry->base : std::filesystem::path());
  relatives_.push_back(entry ? entry->relative : std::filesystem::path());
  identities_.push_back(entry ? entry->identity : platform::EntryIdentity{});
}

void ShownEntryList::push_back(std::string_view base, std::string_view relative,
                               const platform::EntryIdentity& identity) {
  bases_.push_back(base);
  relatives_.push_back(relative);
  identities_.push_back(identity);
}

void ShownEntryList::push_back(const ShownEntryList& from, std::size_t index) {
  bases_.push_back(from.bases_[index]);
  relatives_.push_back(from.relatives_[index]);
  identities_.push_back(from.identities_[index]);
}

void ShownEntryList::reserve(std::size_t count, std::size_t baseBytes, std::size_t relativeBytes) {
  bases_.reserve(count, baseBytes);
  relatives_.reserve(count, relativeBytes);
  identities_.reserve(count);
}

std::optional<platform::ShownEntry> ShownEntryList::operator[](std::size_t index) const {
  // A shown entry's relative path is never empty.
  if (relatives_[index].empty()) return std::nullopt;
  return platform::ShownEntry{bases_.path(index), relatives_.path(index), identities_[index]};
}

void ShownEntryList::pathText(std::size_t index, std::string& text) const {
  text.clear();
  if (relatives_[index].empty()) return;
  text += bases_[index];
  if (!text.ends_with('/')) text += '/';
  text += relatives_[index];
}

}  // namespace morvantide::engine

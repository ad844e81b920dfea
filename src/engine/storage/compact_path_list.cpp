#include "engine/storage/compact_path_list.h"

namespace morvantide::engine {

CompactPathList::CompactPathList(std::initializer_list<std::filesystem::path> paths) {
  for (const auto& path : paths) push_back(path);
}

void CompactPathList::push_back(std::string_view path) {
  text_ += path;
  ends_.push_back(text_.size());
}

void CompactPathList::reserve(std::size_t count, std::size_t textBytes) {
  ends_.reserve(count);
  text_.reserve(textBytes);
}

std::string_view CompactPathList::operator[](std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

}  // namespace morvantide::engine

/*
 * Packs many path strings end to end into a few large string blocks and keeps one (block, end
 * offset) record per path, so each path costs little beyond its bytes. push_back appends to the
 * last block or opens a new one, and operator[] rebuilds a path from its own end and the one
 * before it.
 */
#include "engine/storage/compact_path_list.h"

#include <algorithm>

namespace morvantide::engine {

CompactPathList::CompactPathList(std::initializer_list<std::filesystem::path> paths) {
  for (const auto& path : paths) push_back(path);
}

void CompactPathList::push_back(std::string_view path) {
  // A path never straddles two blocks; one that does not fit in the last block's spare capacity
  // starts a new block at offset 0.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < path.size()) addBlock(path.size());
  auto& block = blocks_.back();
  block += path;
  ends_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size())});
}

void CompactPathList::reserve(std::size_t count, std::size_t textBytes) {
  ends_.reserve(count);
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < textBytes) {
    blocks_.emplace_back().reserve(textBytes);
  }
}

void CompactPathList::addBlock(std::size_t bytes) {
  // Each new block reserves twice the last one's capacity, capped at largestBlockBytes, but never
  // less than the path that needs it.
  const std::size_t doubled = blocks_.empty() ? firstBlockBytes : 2 * blocks_.back().capacity();
  blocks_.emplace_back().reserve(std::max(bytes, std::min(doubled, largestBlockBytes)));
}

std::string_view CompactPathList::operator[](std::size_t index) const {
  const End end = ends_[index];
  // A path begins where the previous one ended when both lie in the same block, otherwise at 0:
  // ends (0,2) and (0,5) give index 1 the bytes 2 to 5.
  const std::uint32_t begin = index > 0 && ends_[index - 1].block == end.block ? ends_[index - 1].offset : 0;
  return std::string_view(blocks_[end.block]).substr(begin, end.offset - begin);
}

bool CompactPathList::operator==(const CompactPathList& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

}  // namespace morvantide::engine

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::engine {

// Paths kept as runs of text and the end of each, in the order they were added. A
// std::filesystem::path keeps a list of its components beside its text, several times the text
// itself; the duplicate search holds tens of thousands of candidates at once, so it keeps them
// here and makes a std::filesystem::path only of a path it hands out or opens. The text grows by
// adding blocks, each twice the last up to a limit, and never moves: a list that grew by copying
// all of its text into new memory would write each byte about twice, and first writes to new
// pages cost processor time.
class CompactPathList {
 public:
  CompactPathList() = default;
  CompactPathList(std::initializer_list<std::filesystem::path> paths);

  void push_back(std::string_view path);
  void push_back(const std::filesystem::path& path) { push_back(std::string_view(path.native())); }
  // Room for `count` paths of `textBytes` bytes in all.
  void reserve(std::size_t count, std::size_t textBytes);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // The text of path `index`; valid until the next push_back.
  std::string_view operator[](std::size_t index) const;
  std::filesystem::path path(std::size_t index) const { return std::filesystem::path(operator[](index)); }

  // The paths' texts in order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const CompactPathList* list, std::size_t index) : list_(list), index_(index) {}
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(list_, index_++); }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const CompactPathList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The same paths in the same order.
  bool operator==(const CompactPathList& other) const;

 private:
  // Where a path's text ends: in which block, and how far into it. A path starts where the one
  // before it ends, or at its block's start.
  struct End {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
  };
  // The first block's and the largest block's size; a longer path gets a block of its length. The
  // first is small: a search and a move keep a few lists for each of thousands of groups, most of
  // them a few paths long.
  static constexpr std::size_t firstBlockBytes = 256;
  static constexpr std::size_t largestBlockBytes = 1024 * 1024;

  // Makes the last block one with room for `bytes` more.
  void addBlock(std::size_t bytes);

  std::vector<std::string> blocks_;  // each filled up to its capacity at most, never reallocated
  std::vector<End> ends_;
};

}  // namespace morvantide::engine

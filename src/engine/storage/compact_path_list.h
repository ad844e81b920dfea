#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace morvantide::engine {

// Paths kept as one run of text and the end of each, in the order they were added. A
// std::filesystem::path keeps a list of its components beside its text, several times the text
// itself; the duplicate search holds tens of thousands of candidates at once, so it keeps them
// here and makes a std::filesystem::path only of a path it hands out or opens.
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

  bool operator==(const CompactPathList&) const = default;

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace morvantide::engine

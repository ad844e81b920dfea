#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvantide::services {

// The top-level dictionary of a property list (XML or binary), as far as the system reads one:
// the values that are texts or lists of texts. Launch agents and application bundles are files
// anyone can write, so a file that is too large, nested too deeply, or that would grow into too
// many values is refused before it is parsed in full, and a refused file reads like a malformed one.
class PropertyList {
 public:
  // Larger files are not read at all. Real Info.plists and launch agents are far smaller.
  static constexpr std::int64_t maxFileBytes = std::int64_t{4} << 20;
  // Deeper nesting is refused: the parser and the clean-up recurse once per level.
  static constexpr std::size_t maxDepth = 128;
  // More values are refused: in the binary form one value can be referred to many times, and a
  // few hundred bytes would otherwise unfold into billions of values.
  static constexpr std::size_t maxValues = 200'000;

  // The property list in `bytes`; none when it is not one whose root is a dictionary, or when
  // it breaks one of the limits above.
  static std::optional<PropertyList> parse(std::string_view bytes);

  // The property list in the file at `path` (a link is followed; only a regular file is read,
  // never more than maxFileBytes); none when it cannot be read or parsed.
  static std::optional<PropertyList> read(const platform::FileSystem& fs, const std::filesystem::path& path);

  // The value of `key` when it is a text; none when it is absent or of another type.
  std::optional<std::string> text(std::string_view key) const;

  // The value of `key` when it is a list whose every element is a text (possibly empty); none
  // when it is absent, of another type, or holds anything other than texts.
  std::optional<std::vector<std::string>> texts(std::string_view key) const;

 private:
  explicit PropertyList(std::shared_ptr<void> root) : root_(std::move(root)) {}
  void* valueOf(std::string_view key) const;

  // The parsed root dictionary (the library's own tree, freed with the last copy).
  std::shared_ptr<void> root_;
};

}  // namespace morvantide::services

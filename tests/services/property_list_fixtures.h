#pragma once

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Property lists for fixtures: XML written out, binary converted from XML by libplist, and
// binary object graphs put together byte by byte for the shapes no writer makes.
namespace morvantide::services::fixtures {

// An XML property list whose root dictionary holds `body` ("<key>Label</key><string>x</string>").
inline std::string xmlPlist(std::string_view body) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)") + std::string(body) + "\n</dict>\n</plist>\n";
}

// The same property list in the binary form.
inline std::string binaryPlist(std::string_view xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
  if (!root) throw std::runtime_error("fixture is not a property list");
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  plist_free(root);
  std::string binary(bytes, length);
  plist_to_bin_free(bytes);
  return binary;
}

// Objects of a hand-made binary property list, with 4-byte references.
inline std::string reference(std::uint32_t object) {
  return {static_cast<char>(object >> 24), static_cast<char>(object >> 16), static_cast<char>(object >> 8),
          static_cast<char>(object)};
}
inline std::string asciiObject(std::string_view text) {
  return static_cast<char>(0x50 | text.size()) + std::string(text);  // up to 14 characters
}
inline std::string arrayObject(const std::vector<std::uint32_t>& objects) {
  std::string encoded(1, static_cast<char>(0xA0 | objects.size()));  // up to 14 elements
  for (const auto object : objects) encoded += reference(object);
  return encoded;
}
inline std::string dictionaryObject(std::uint32_t key, std::uint32_t value) {
  return "\xD1" + reference(key) + reference(value);
}

// A binary property list of `objects`, the first one at the top: header, objects, a table of
// 4-byte offsets and the trailer.
inline std::string binaryPlistOf(const std::vector<std::string>& objects) {
  std::string bytes = "bplist00";
  std::vector<std::uint32_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
    bytes += object;
  }
  const auto tableStart = static_cast<std::uint32_t>(bytes.size());
  for (const auto offset : offsets) bytes += reference(offset);
  bytes += std::string(6, '\0') + "\x04\x04";
  bytes += std::string(4, '\0') + reference(static_cast<std::uint32_t>(objects.size()));  // object count
  bytes += std::string(8, '\0');                                                          // top object 0
  bytes += std::string(4, '\0') + reference(tableStart);
  return bytes;
}

// {"Label": a chain of `depth` arrays, each holding the next `width` times}. With a width of 2,
// each level doubles what a parser that copies shared values builds.
inline std::string binaryNestedLabel(std::uint32_t depth, std::uint32_t width) {
  std::vector<std::string> objects{dictionaryObject(1, 2), asciiObject("Label")};
  for (std::uint32_t level = 0; level < depth; ++level) {
    const std::uint32_t next = static_cast<std::uint32_t>(objects.size()) + 1;
    objects.push_back(level + 1 == depth ? arrayObject({}) : arrayObject(std::vector<std::uint32_t>(width, next)));
  }
  return binaryPlistOf(objects);
}

}  // namespace morvantide::services::fixtures

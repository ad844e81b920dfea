#include "services/system/property_list.h"

#include <plist/plist.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/paths.h"

namespace morvantide::services {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kBinaryHeaderBytes = 8;
constexpr std::size_t kBinaryTrailerBytes = 32;

// The big-endian unsigned number in the `width` bytes at `bytes` (1 to 8).
std::uint64_t bigEndian(const unsigned char* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Whether the object graph of a binary property list, unfolded from its top object as the
// parser unfolds it (a value referred to twice becomes two values), stays within the depth and
// value limits. The parser recurses once per level and copies every shared value, so it is
// only handed a list that passes; a list whose offsets, references or counts point outside the
// file fails too.
bool binaryShapeWithinLimits(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < kBinaryHeaderBytes + kBinaryTrailerBytes) return false;
  // The trailer: offset width, reference width, object count, top object, offset table start.
  const unsigned char* trailer = data + bytes.size() - kBinaryTrailerBytes;
  const std::size_t offsetWidth = trailer[6];
  const std::size_t referenceWidth = trailer[7];
  const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
  const std::uint64_t topObject = bigEndian(trailer + 16, 8);
  const std::uint64_t tableStart = bigEndian(trailer + 24, 8);
  const std::size_t trailerStart = bytes.size() - kBinaryTrailerBytes;
  if (offsetWidth < 1 || offsetWidth > 8 || referenceWidth < 1 || referenceWidth > 8) return false;
  if (tableStart < kBinaryHeaderBytes || tableStart > trailerStart) return false;
  if (objectCount == 0 || objectCount > (trailerStart - tableStart) / offsetWidth || topObject >= objectCount) {
    return false;
  }
  // Objects lie between the header and the offset table.
  const std::size_t objectsEnd = tableStart;

  struct Pending {
    std::uint64_t object;
    std::size_t depth;
  };
  std::vector<Pending> pending{{topObject, 1}};
  std::size_t values = 0;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    ++values;
    if (next.depth > PropertyList::maxDepth) return false;
    const std::uint64_t offset = bigEndian(data + tableStart + next.object * offsetWidth, offsetWidth);
    if (offset < kBinaryHeaderBytes || offset >= objectsEnd) return false;
    const unsigned char marker = data[offset];
    const unsigned kind = marker >> 4;
    // Arrays (0xA), ordered sets (0xB), sets (0xC) and dictionaries (0xD) refer to other
    // objects; every other object is a single value.
    if (kind < 0xA || kind > 0xD) continue;
    std::size_t at = offset + 1;
    std::uint64_t count = marker & 0x0F;
    if (count == 0x0F) {
      // A larger count follows as an integer object: marker 0x1N, then 2^N bytes.
      if (at >= objectsEnd) return false;
      const unsigned char countMarker = data[at++];
      if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3) return false;
      const std::size_t width = std::size_t{1} << (countMarker & 0x0F);
      if (width > objectsEnd - at) return false;
      count = bigEndian(data + at, width);
      at += width;
    }
    // A dictionary lists its key references, then its value references.
    const std::uint64_t perEntry = kind == 0xD ? 2 : 1;
    if (count > (objectsEnd - at) / referenceWidth / perEntry) return false;
    const std::uint64_t references = count * perEntry;
    // Every pending object is a value still to come: the list never outgrows the value limit.
    if (values + pending.size() + references > PropertyList::maxValues) return false;
    for (std::uint64_t i = 0; i < references; ++i) {
      const std::uint64_t object = bigEndian(data + at + i * referenceWidth, referenceWidth);
      if (object >= objectCount) return false;
      pending.push_back({object, next.depth + 1});
    }
  }
  return true;
}

// The containers of a parsed tree in pre-order (every container before what it holds), with the
// depth of the deepest value; found without recursion, so a tree of any depth can be measured.
struct TreeShape {
  std::vector<plist_t> containers;
  std::size_t depth = 0;
  std::size_t values = 0;
};

TreeShape shapeOf(plist_t root) {
  TreeShape shape;
  std::vector<std::pair<plist_t, std::size_t>> pending{{root, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    ++shape.values;
    shape.depth = std::max(shape.depth, depth);
    const plist_type type = plist_get_node_type(node);
    if (type == PLIST_ARRAY) {
      shape.containers.push_back(node);
      const std::uint32_t size = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < size; ++i) pending.emplace_back(plist_array_get_item(node, i), depth + 1);
    } else if (type == PLIST_DICT) {
      shape.containers.push_back(node);
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        std::free(key);
        if (!value) break;
        pending.emplace_back(value, depth + 1);
      }
      std::free(iter);
    }
  }
  return shape;
}

// Frees a tree of any depth. The library frees recursively, once per level, so a deep tree is
// first taken apart from the bottom: each container, after everything below it, gives up its
// entries while they hold nothing any more.
void freeTree(plist_t root) {
  if (!root) return;
  const TreeShape shape = shapeOf(root);
  if (shape.depth > PropertyList::maxDepth) {
    for (auto it = shape.containers.rbegin(); it != shape.containers.rend(); ++it) {
      plist_t node = *it;
      if (plist_get_node_type(node) == PLIST_ARRAY) {
        for (std::uint32_t size = plist_array_get_size(node); size > 0; --size) plist_array_remove_item(node, size - 1);
        continue;
      }
      std::vector<std::string> keys;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (key) keys.emplace_back(key);
        std::free(key);
        if (!value) break;
      }
      std::free(iter);
      for (const auto& key : keys) plist_dict_remove_item(node, key.c_str());
    }
  }
  plist_free(root);
}

struct TreeDeleter {
  void operator()(void* root) const { freeTree(root); }
};
using Tree = std::unique_ptr<void, TreeDeleter>;

std::string stringOf(plist_t node) {
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  return text ? std::string(text, length) : std::string();
}

// A list's elements when every one of them is a text.
std::optional<std::vector<std::string>> stringsOf(plist_t array) {
  std::vector<std::string> strings;
  const std::uint32_t size = plist_array_get_size(array);
  for (std::uint32_t i = 0; i < size; ++i) {
    plist_t item = plist_array_get_item(array, i);
    if (plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
    strings.push_back(stringOf(item));
  }
  return strings;
}

}  // namespace

std::optional<PropertyList> PropertyList::parse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(maxFileBytes)) return std::nullopt;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  plist_t parsed = nullptr;
  if (bytes.starts_with(kBinaryMagic)) {
    if (!binaryShapeWithinLimits(bytes)) return std::nullopt;
    plist_from_bin(bytes.data(), length, &parsed);
  } else {
    // The XML parser itself does not recurse; the tree it builds is measured below.
    plist_from_xml(bytes.data(), length, &parsed);
  }
  const Tree tree(parsed);
  if (!parsed || plist_get_node_type(parsed) != PLIST_DICT) return std::nullopt;
  const TreeShape shape = shapeOf(parsed);
  if (shape.depth > maxDepth || shape.values > maxValues) return std::nullopt;

  PropertyList list;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(parsed, &iter);
  for (;;) {
    char* rawKey = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(parsed, iter, &rawKey, &value);
    const std::string key = rawKey ? rawKey : "";
    std::free(rawKey);
    if (!value) break;
    // Of two equal keys the first one kept counts (emplace never replaces).
    const plist_type type = plist_get_node_type(value);
    if (type == PLIST_STRING) {
      list.values_.emplace(key, stringOf(value));
    } else if (type == PLIST_ARRAY) {
      if (auto strings = stringsOf(value)) list.values_.emplace(key, std::move(*strings));
    }
  }
  std::free(iter);
  return list;
}

std::optional<PropertyList> PropertyList::read(const platform::FileSystem& fs, const std::filesystem::path& path) {
  // The link is followed here; the file it leads to is opened without following anything more,
  // and only when it is a regular file (a FIFO or device is refused without blocking).
  auto file = fs.openRegularFile(platform::resolvedPath(path));
  if (!file || file->status().size > maxFileBytes) return std::nullopt;
  std::string bytes;
  std::array<std::byte, 64 * 1024> buffer{};
  for (;;) {
    auto count = file->read(buffer);
    if (!count) return std::nullopt;
    if (*count == 0) break;
    // A file that grows while it is read is still never read past the limit.
    if (bytes.size() + *count > static_cast<std::size_t>(maxFileBytes)) return std::nullopt;
    bytes.append(reinterpret_cast<const char*>(buffer.data()), *count);
  }
  return parse(bytes);
}

std::optional<std::string> PropertyList::text(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  return std::nullopt;
}

std::optional<std::vector<std::string>> PropertyList::texts(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const auto* value = std::get_if<std::vector<std::string>>(&it->second)) return *value;
  return std::nullopt;
}

}  // namespace morvantide::services

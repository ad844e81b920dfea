#include "services/parsers/property_list.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "platform/large_stack.h"
#include "platform/paths.h"
#include "services/parsers/plist_library.h"

namespace morvantide::services {
namespace {

// The library's functions; called only once parse() has found it.
const PlistLibrary& plist() { return *PlistLibrary::get(); }

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kBinaryHeaderBytes = 8;
constexpr std::size_t kBinaryTrailerBytes = 32;

// The XML parser builds its tree without recursing, but frees one (also a half-built one, when
// the text turns out malformed) once per level, some 50 bytes of stack a level. A file within
// the size limit nests at most 600,000 levels ("<array>" is 7 bytes): the XML is parsed on a
// stack that holds that, and no tree deeper than maxDepth leaves it.
constexpr std::size_t kXmlParseStackBytes = std::size_t{64} << 20;
// Every level opens with a '<': a text with no more of them than this nests too shallowly to
// matter on any thread's stack, and is parsed on the caller's.
constexpr std::size_t kXmlTagsParsedInPlace = 1024;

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

// Whether a parsed tree keeps within the depth and value limits, found without recursion. Keys
// are never asked for: the library aborts on a key with a NUL in it.
bool treeWithinLimits(plist_t root) {
  std::vector<std::pair<plist_t, std::size_t>> pending{{root, 1}};
  std::size_t values = 0;
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (++values > PropertyList::maxValues || depth > PropertyList::maxDepth) return false;
    const plist_type type = plist().getNodeType(node);
    if (type == PLIST_ARRAY) {
      const std::uint32_t size = plist().arrayGetSize(node);
      for (std::uint32_t i = 0; i < size; ++i) pending.emplace_back(plist().arrayGetItem(node, i), depth + 1);
    } else if (type == PLIST_DICT) {
      plist_dict_iter iter = nullptr;
      plist().dictNewIter(node, &iter);
      for (plist_t value = nullptr;;) {
        plist().dictNextItem(node, iter, nullptr, &value);
        if (!value) break;
        pending.emplace_back(value, depth + 1);
      }
      std::free(iter);
    }
  }
  return true;
}

// The XML property list's tree, or none when it is malformed or breaks a limit.
plist_t parseXml(std::string_view bytes) {
  plist_t parsed = nullptr;
  const auto parse = [&] {
    plist().fromXml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
    if (parsed && !treeWithinLimits(parsed)) {
      plist().free(parsed);
      parsed = nullptr;
    }
  };
  if (static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<')) <= kXmlTagsParsedInPlace) {
    parse();
    return parsed;
  }
  return platform::runWithLargeStack(kXmlParseStackBytes, parse) ? parsed : nullptr;
}

std::string stringOf(plist_t node) {
  std::uint64_t length = 0;
  const char* text = plist().getStringPtr(node, &length);
  return text ? std::string(text, length) : std::string();
}

}  // namespace

std::optional<PropertyList> PropertyList::parse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(maxFileBytes)) return std::nullopt;
  // Without the library no list can be read.
  if (PlistLibrary::get() == nullptr) return std::nullopt;
  plist_t parsed = nullptr;
  if (bytes.starts_with(kBinaryMagic)) {
    if (!binaryShapeWithinLimits(bytes)) return std::nullopt;
    plist().fromBin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  } else {
    parsed = parseXml(bytes);
  }
  // Within the depth limit, the tree may be freed on any thread.
  std::shared_ptr<void> root(parsed, [](void* node) { plist().free(node); });
  if (!parsed || plist().getNodeType(parsed) != PLIST_DICT) return std::nullopt;
  return PropertyList(std::move(root));
}

std::optional<PropertyList> PropertyList::read(const platform::FileSystem& fs, const std::filesystem::path& path) {
  // The link is followed here; the file it leads to is opened without following anything more,
  // and only when it is a regular file (a FIFO or device is refused without blocking).
  const auto bytes = platform::readSmallFile(fs, platform::resolvedPath(fs, path), maxFileBytes);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

void* PropertyList::valueOf(std::string_view key) const {
  return plist().dictGetItem(root_.get(), std::string(key).c_str());
}

std::optional<std::string> PropertyList::text(std::string_view key) const {
  plist_t value = valueOf(key);
  if (!value || plist().getNodeType(value) != PLIST_STRING) return std::nullopt;
  return stringOf(value);
}

std::optional<std::vector<std::string>> PropertyList::texts(std::string_view key) const {
  plist_t value = valueOf(key);
  if (!value || plist().getNodeType(value) != PLIST_ARRAY) return std::nullopt;
  std::vector<std::string> strings;
  const std::uint32_t size = plist().arrayGetSize(value);
  for (std::uint32_t i = 0; i < size; ++i) {
    plist_t item = plist().arrayGetItem(value, i);
    if (plist().getNodeType(item) != PLIST_STRING) return std::nullopt;
    strings.push_back(stringOf(item));
  }
  return strings;
}

}  // namespace morvantide::services

#include "engine/common/item_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <set>
#include <unordered_map>

namespace morvantide::engine {
namespace {

constexpr std::string_view kSeparator = " \u203a ";

constexpr std::array<std::string_view, 9> kGenericWords{"cache", "caches", "common", "current", "data",
                                                        "default", "log", "logs", "registry"};

// Words that say nothing of what a folder holds, even beside its application's name: a profile's
// or a revision's name.
constexpr std::array<std::string_view, 3> kBlankWords{"common", "current", "default"};

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool isNumber(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool saysNothing(std::string_view name) {
  name = withoutLeadingDot(name);
  return isNumber(name) || std::find(kBlankWords.begin(), kBlankWords.end(), lowered(name)) != kBlankWords.end();
}

std::vector<std::string> componentsOf(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path.relative_path()) {
    if (!part.empty()) parts.push_back(part.string());
  }
  return parts;
}

// One path as its name is being chosen: its components, and the first of those the name shows.
struct Naming {
  std::vector<std::string> parts;
  std::optional<ItemOwner> owner;
  // With an owner: the index of the first component below its folder (parts.size() when the
  // path is the folder itself).
  std::size_t root = 0;
  std::size_t top = 0;
  bool fullPath = false;

  Naming(const std::filesystem::path& path, std::optional<ItemOwner> whose)
      : parts(componentsOf(path)), owner(std::move(whose)) {
    if (owner) root = std::min(componentsOf(owner->folder).size(), parts.size());
    start();
  }

  // The least the name shows.
  void start() {
    fullPath = false;
    top = parts.empty() ? 0 : parts.size() - 1;
    if (owner) {
      if (root == parts.size()) {
        top = root;
        return;
      }
      if (owner->listing) top = std::min(top, componentsOf(*owner->listing).size() - 1);
      while (top > root && saysNothing(parts[top])) --top;
      return;
    }
    while (!parts.empty() && isGenericName(parts[top]) && grow()) {
      // A hidden folder above the item says where it is, even a generic one (~/.cache): above it
      // lies the home folder, whose name says nothing.
      if (parts[top].starts_with('.')) break;
    }
  }

  // Shows one more component, never one above the owner's folder. False when there is no more
  // to show.
  bool grow() {
    if (top == (owner ? root : 0) || top > parts.size()) return false;
    --top;
    return true;
  }

  // The name, where the places in `placed` say where they lie.
  std::string name(const std::filesystem::path& path, const std::set<std::string>& placed) const {
    if (fullPath || parts.empty()) return path.string();
    std::string out;
    std::size_t from = top;
    if (owner) {
      out = owner->application;
      if (placed.contains(owner->place)) {
        out += " (" + owner->place + ")";
      } else if (!owner->kind.empty()) {
        out += " (" + owner->kind + ")";
      }
      if (top >= parts.size()) return owner->what.empty() ? out : out + std::string(kSeparator) + owner->what;
    } else {
      if (top + 1 == parts.size()) return parts.back();
      out = withoutLeadingDot(parts[top]);
      ++from;
    }
    out += kSeparator;
    for (std::size_t i = from; i < parts.size(); ++i) {
      if (i > from) out += ' ';
      out += withoutLeadingDot(parts[i]);
    }
    return out;
  }
};

}  // namespace

std::string_view withoutLeadingDot(std::string_view name) {
  return name.size() > 1 && name.front() == '.' ? name.substr(1) : name;
}

bool isGenericName(std::string_view name) {
  name = withoutLeadingDot(name);
  if (name.empty()) return false;
  if (isNumber(name)) return true;
  return std::find(kGenericWords.begin(), kGenericWords.end(), lowered(name)) != kGenericWords.end();
}

std::vector<std::string> distinctItemNames(const std::vector<std::filesystem::path>& paths,
                                           const std::vector<std::optional<ItemOwner>>& owners) {
  std::vector<Naming> namings;
  namings.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    namings.emplace_back(paths[i], i < owners.size() ? owners[i] : std::nullopt);
  }
  std::set<std::string> placed;
  // Tells the places in `sharing` apart by where they lie. Their items start again from their
  // shortest names, which may now do.
  const auto qualify = [&](const std::vector<std::size_t>& sharing) {
    std::set<std::string> places;
    for (const auto i : sharing) {
      if (namings[i].owner) places.insert(namings[i].owner->place);
    }
    if (places.size() < 2) return false;
    std::set<std::string> told;
    for (const auto& place : places) {
      if (placed.insert(place).second) told.insert(place);
    }
    for (auto& naming : namings) {
      if (naming.owner && told.contains(naming.owner->place)) naming.start();
    }
    return !told.empty();
  };

  std::vector<std::string> names(paths.size());
  for (;;) {
    // Names that differ only in case read alike.
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      names[i] = namings[i].name(paths[i], placed);
      byName[lowered(names[i])].push_back(i);
    }
    bool changed = false;
    for (const auto& [name, sharing] : byName) {
      if (sharing.size() < 2) continue;
      if (qualify(sharing)) {
        changed = true;
        continue;
      }
      bool grew = false;
      for (const auto i : sharing) grew = namings[i].grow() || grew;
      if (!grew) {
        // Nothing is left to tell them apart by: their full paths do, unless they are one path.
        for (const auto i : sharing) {
          grew = grew || !namings[i].fullPath;
          namings[i].fullPath = true;
        }
      }
      changed = changed || grew;
    }
    if (!changed) return names;
  }
}

}  // namespace morvantide::engine

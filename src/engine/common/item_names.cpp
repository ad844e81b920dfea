#include "engine/common/item_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <map>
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

// How far a place of an application is told apart from the application's other places.
struct Qualifier {
  enum class Level { none, kind, place };
  Level level = Level::none;
  std::string text;
};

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

  std::string name(const std::filesystem::path& path, const std::map<std::string, Qualifier>& qualifiers) const {
    if (fullPath || parts.empty()) return path.string();
    std::string out;
    std::size_t from = top;
    if (owner) {
      out = owner->application;
      if (const auto found = qualifiers.find(owner->place);
          found != qualifiers.end() && found->second.level != Qualifier::Level::none) {
        out += " (" + found->second.text + ")";
      }
      if (top >= parts.size()) return out;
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
  std::map<std::string, Qualifier> qualifiers;
  // Tells the places in `sharing` apart one step further: by kind where their kinds differ, then
  // by where they lie. Their items start again from their shortest names, which may now do.
  const auto qualify = [&](const std::vector<std::size_t>& sharing) {
    std::map<std::string, std::string> kinds;
    for (const auto i : sharing) {
      if (namings[i].owner) kinds.emplace(namings[i].owner->place, namings[i].owner->kind);
    }
    if (kinds.size() < 2) return false;
    const bool kindsDiffer = std::any_of(kinds.begin(), kinds.end(),
                                         [&](const auto& kind) { return kind.second != kinds.begin()->second; });
    std::vector<std::string> told;
    for (const auto& [place, kind] : kinds) {
      auto& qualifier = qualifiers[place];
      if (kindsDiffer && qualifier.level == Qualifier::Level::none && !kind.empty()) {
        qualifier = {Qualifier::Level::kind, kind};
        told.push_back(place);
      } else if (!kindsDiffer && qualifier.level != Qualifier::Level::place) {
        qualifier = {Qualifier::Level::place, place};
        told.push_back(place);
      }
    }
    for (auto& naming : namings) {
      if (naming.owner && std::find(told.begin(), told.end(), naming.owner->place) != told.end()) naming.start();
    }
    return !told.empty();
  };

  std::vector<std::string> names(paths.size());
  for (;;) {
    // Names that differ only in case read alike.
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      names[i] = namings[i].name(paths[i], qualifiers);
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

#include "engine/common/item_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <unordered_map>

namespace morvantide::engine {
namespace {

constexpr std::string_view kSeparator = " \u203a ";

constexpr std::array<std::string_view, 9> kGenericWords{"cache", "caches", "common", "current", "data",
                                                        "default", "log", "logs", "registry"};

std::string_view withoutLeadingDot(std::string_view name) {
  return name.size() > 1 && name.front() == '.' ? name.substr(1) : name;
}

// One path as its name is being chosen: its components, and the first of those the name shows.
struct Naming {
  std::vector<std::string> parts;
  // The application whose own home the path lies in (the component after ".var/app" or "snap"),
  // when the path lies below it.
  std::optional<std::size_t> owner;
  std::size_t top = 0;
  bool fullPath = false;

  explicit Naming(const std::filesystem::path& path) {
    for (const auto& part : path.relative_path()) {
      if (!part.empty()) parts.push_back(part.string());
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      if (parts[i] == ".var" && parts[i + 1] == "app" && i + 3 < parts.size()) {
        owner = i + 2;
        break;
      }
      if (parts[i] == "snap" && i + 2 < parts.size()) {
        owner = i + 1;
        break;
      }
    }
    top = parts.empty() ? 0 : parts.size() - 1;
  }

  // Shows one more component; an application's own home is shown whole at once, and nothing
  // above it. False when there is no more to show.
  bool grow() {
    if (owner) {
      if (top <= *owner) return false;
      top = *owner;
      return true;
    }
    if (top == 0) return false;
    --top;
    return true;
  }

  std::string name(const std::filesystem::path& path) const {
    if (fullPath) return path.string();
    if (parts.empty()) return path.string();
    if (top + 1 == parts.size()) return parts.back();
    std::string out(withoutLeadingDot(parts[top]));
    out += kSeparator;
    for (std::size_t i = top + 1; i < parts.size(); ++i) {
      if (i > top + 1) out += ' ';
      out += withoutLeadingDot(parts[i]);
    }
    return out;
  }
};

}  // namespace

bool isGenericName(std::string_view name) {
  name = withoutLeadingDot(name);
  if (name.empty()) return false;
  if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return true;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(kGenericWords.begin(), kGenericWords.end(), lower) != kGenericWords.end();
}

std::vector<std::string> distinctItemNames(const std::vector<std::filesystem::path>& paths) {
  std::vector<Naming> namings;
  namings.reserve(paths.size());
  for (const auto& path : paths) {
    auto& naming = namings.emplace_back(path);
    while (!naming.parts.empty() && isGenericName(naming.parts[naming.top]) && naming.grow()) {
      // A hidden folder above the item says where it is, even a generic one (~/.cache): above it
      // lies the home folder, whose name says nothing.
      if (naming.parts[naming.top].starts_with('.')) break;
    }
    // Inside an application's own home (a Flatpak's or a Snap's) the application says whose it is:
    // "tiles" alone would not.
    if (naming.owner) naming.grow();
  }
  std::vector<std::string> names(paths.size());
  for (;;) {
    std::unordered_map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      names[i] = namings[i].name(paths[i]);
      byName[names[i]].push_back(i);
    }
    bool changed = false;
    for (const auto& [name, sharing] : byName) {
      if (sharing.size() < 2) continue;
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

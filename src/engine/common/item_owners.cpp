#include "engine/common/item_owners.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

std::size_t depthOf(const fs::path& path) {
  return static_cast<std::size_t>(std::distance(path.begin(), path.end()));
}

// The folder `pattern` names that holds `path` or is it: the first components of `path`.
std::optional<fs::path> matchOf(const fs::path& pattern, const fs::path& path) {
  if (!isSameOrInsidePattern(path, pattern)) return std::nullopt;
  fs::path folder;
  auto part = path.begin();
  for (std::size_t i = depthOf(pattern); i > 0; --i) folder /= *part++;
  return folder;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string nameOf(const fs::path& folder) { return std::string(withoutLeadingDot(folder.filename().string())); }

// Each "%" of `pattern` replaced by `name`.
std::string filledIn(std::string_view pattern, std::string_view name) {
  std::string out;
  for (const char c : pattern) {
    if (c == '%') {
      out += name;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

ItemOwners::ItemOwners(const LocationProfile& profile, const BaseFolders& bases, const platform::DesktopSession& desktop)
    : profile_(profile), desktop_(desktop), home_(platform::standardPath(bases.home)) {
  if (bases.temporary) temporary_ = platform::standardPath(*bases.temporary);
  for (const auto& location : profile.naming.applicationFolders) {
    for (const auto& pattern : locateAll(bases, location)) applicationFolders_.push_back(platform::standardPath(pattern));
  }
  for (const auto& home : profile.naming.applicationHomes) {
    for (const auto& pattern : locateAll(bases, home.location)) homes_.push_back({platform::standardPath(pattern), &home});
  }
  for (const auto& row : profile.junk) {
    if (row.mode == ItemMode::whole) continue;
    for (const auto& pattern : locateAll(bases, row.location)) listings_.push_back(platform::standardPath(pattern));
  }
}

std::vector<std::optional<ItemOwner>> ItemOwners::of(const std::vector<fs::path>& paths) const {
  std::vector<std::optional<ItemOwner>> owners;
  owners.reserve(paths.size());
  for (const auto& path : paths) owners.push_back(ownerOf(platform::standardPath(path)));
  return owners;
}

std::optional<ItemOwner> ItemOwners::ownerOf(const fs::path& path) const {
  if (!path.is_absolute() || !platform::isStrictlyInside(path, home_) ||
      (temporary_ && platform::isSameOrInside(path, *temporary_))) {
    return std::nullopt;
  }
  std::optional<fs::path> inHome;
  const ApplicationHome* home = nullptr;
  for (const auto& candidate : homes_) {
    if (auto folder = matchOf(candidate.pattern, path)) {
      inHome = std::move(folder);
      home = candidate.home;
      break;
    }
  }
  std::optional<fs::path> folder;
  for (const auto& pattern : applicationFolders_) {
    auto match = matchOf(pattern, path);
    if (!match || (inHome && !platform::isStrictlyInside(*match, *inHome))) continue;
    if (!folder || depthOf(*match) > depthOf(*folder)) folder = std::move(match);
  }

  if (inHome) {
    // Whatever lies in an application's own home is that application's. Below it the name says
    // what the item is from the application's own folder where it keeps one (a browser's
    // "google-chrome" in its cache), else from the folder of its home that holds the item.
    const auto name = nameOf(*inHome);
    auto application = desktopName(filledIn(home->desktopFileId, name));
    if (!application) application = tableName(*inHome);
    if (!application) application = name;
    fs::path below = *inHome;
    if (folder) {
      const auto own = knownName(*folder);
      const bool same = lowered(nameOf(*folder)) == lowered(name) || (own && lowered(*own) == lowered(*application));
      below = same ? *folder : folder->parent_path();
    }
    auto listing = listingOf(path, below);
    return ItemOwner{*application, std::move(below), home->kind, placeOf(*inHome), std::move(listing)};
  }
  if (!folder) return std::nullopt;
  auto application = knownName(*folder);
  if (!application) {
    // A folder its own name names alone is named as it always was; a generic word names nobody.
    if (path == *folder || isGenericName(folder->filename().string())) return std::nullopt;
    application = nameOf(*folder);
  }
  auto listing = listingOf(path, *folder);
  return ItemOwner{*application, *folder, "", placeOf(*folder), std::move(listing)};
}

std::optional<std::string> ItemOwners::knownName(const fs::path& folder) const {
  const auto name = nameOf(folder);
  if (auto entry = desktopName(name + ".desktop")) return entry;
  if (lowered(name) != name) {
    if (auto entry = desktopName(lowered(name) + ".desktop")) return entry;
  }
  return tableName(folder);
}

std::optional<std::string> ItemOwners::tableName(const fs::path& folder) const {
  const std::vector<fs::path> parts(folder.begin(), folder.end());
  for (const auto& known : profile_.naming.applicationNames) {
    const fs::path pattern(known.folder);
    const auto depth = depthOf(pattern);
    if (depth == 0 || depth > parts.size()) continue;
    auto part = parts.end() - static_cast<std::ptrdiff_t>(depth);
    const bool matches = std::all_of(pattern.begin(), pattern.end(), [&](const fs::path& component) {
      const std::string key(withoutLeadingDot(component.string()));
      const std::string name(withoutLeadingDot((part++)->string()));
      return ::fnmatch(key.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
    if (matches) return known.name;
  }
  return std::nullopt;
}

std::optional<std::string> ItemOwners::desktopName(const std::string& desktopFileId) const {
  const auto [found, added] = desktopNames_.try_emplace(desktopFileId);
  if (added) found->second = desktop_.applicationName(desktopFileId);
  return found->second;
}

std::optional<fs::path> ItemOwners::listingOf(const fs::path& path, const fs::path& folder) const {
  const auto parent = path.parent_path();
  if (!platform::isStrictlyInside(parent, folder)) return std::nullopt;
  const bool listed = std::any_of(listings_.begin(), listings_.end(), [&](const fs::path& listing) {
    return depthOf(listing) == depthOf(parent) && isSameOrInsidePattern(parent, listing);
  });
  if (!listed) return std::nullopt;
  return parent;
}

std::string ItemOwners::placeOf(const fs::path& folder) const {
  return "~/" + folder.lexically_relative(home_).string();
}

}  // namespace morvantide::engine

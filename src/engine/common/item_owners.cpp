#include "engine/common/item_owners.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>

#include "platform/paths.h"

namespace morvantide::engine {
namespace {

namespace fs = std::filesystem;

using Parts = std::vector<std::string>;

// The components of a path in standard form, "/" left out.
Parts partsOf(const fs::path& path) {
  Parts parts;
  for (const auto& part : platform::standardPath(path).relative_path()) parts.push_back(part.string());
  return parts;
}

fs::path pathOf(const Parts& parts, std::size_t depth) {
  fs::path path("/");
  for (std::size_t i = 0; i < depth; ++i) path /= parts[i];
  return path;
}

// True when the first components of `parts` are what `pattern` names: `parts` is that place or
// lies below it.
bool startsWith(const Parts& parts, const Parts& pattern) {
  if (pattern.size() > parts.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto& component = pattern[i];
    if (isPattern(component) ? ::fnmatch(component.c_str(), parts[i].c_str(), 0) != 0 : component != parts[i]) {
      return false;
    }
  }
  return true;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string nameOf(const Parts& folder) { return std::string(withoutLeadingDot(folder.back())); }

// A name from a desktop entry as one line of text: any program may write an entry, and a name
// that broke its line would read as two items where lists are joined by lines. None when nothing
// is left to show.
std::optional<std::string> printable(std::optional<std::string> name) {
  if (!name) return std::nullopt;
  for (auto& c : *name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
  }
  const auto first = name->find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return name->substr(first, name->find_last_not_of(' ') - first + 1);
}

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
    : desktop_(desktop), home_(partsOf(bases.home)) {
  if (bases.temporary) temporary_ = partsOf(*bases.temporary);
  for (const auto& location : profile.naming.applicationFolders) {
    for (const auto& pattern : locateAll(bases, location)) applicationFolders_.push_back(partsOf(pattern));
  }
  for (const auto& home : profile.naming.applicationHomes) {
    for (const auto& pattern : locateAll(bases, home.location)) homes_.push_back({partsOf(pattern), &home});
  }
  for (const auto& known : profile.naming.applicationNames) {
    Pattern pattern;
    for (const auto& part : fs::path(known.folder)) pattern.emplace_back(withoutLeadingDot(part.string()));
    names_.emplace_back(std::move(pattern), known.name);
  }
  for (const auto& row : profile.junk) {
    if (row.mode == ItemMode::whole) continue;
    for (const auto& pattern : locateAll(bases, row.location)) listings_.push_back(partsOf(pattern));
  }
  for (const auto& named : profile.naming.placeNames) {
    for (const auto& pattern : locateAll(bases, named.location)) placeNames_.emplace_back(partsOf(pattern), named.name);
  }
}

std::vector<std::optional<ItemOwner>> ItemOwners::of(const std::vector<fs::path>& paths) const {
  std::vector<std::optional<ItemOwner>> owners;
  owners.reserve(paths.size());
  for (const auto& path : paths) owners.push_back(ownerOf(path));
  return owners;
}

std::vector<std::string> ItemOwners::names(const std::vector<fs::path>& paths) const {
  return distinctItemNames(paths, of(paths));
}

std::optional<ItemOwner> ItemOwners::ownerOf(const fs::path& path) const {
  if (!path.is_absolute()) return std::nullopt;
  const auto parts = partsOf(path);
  if (parts.size() <= home_.size() || !startsWith(parts, home_) || (temporary_ && startsWith(parts, *temporary_))) {
    return std::nullopt;
  }
  const Home* home = nullptr;
  for (const auto& candidate : homes_) {
    if (startsWith(parts, candidate.pattern)) {
      home = &candidate;
      break;
    }
  }
  // The deepest application folder that holds the item, inside its own home where it has one.
  std::size_t depth = 0;
  for (const auto& pattern : applicationFolders_) {
    if (pattern.size() > depth && (!home || pattern.size() > home->pattern.size()) && startsWith(parts, pattern)) {
      depth = pattern.size();
    }
  }
  const auto place = [&](std::size_t folderDepth) {
    std::string text = "~";
    for (std::size_t i = home_.size(); i < folderDepth; ++i) text += "/" + parts[i];
    return text;
  };
  const auto listing = [&](std::size_t folderDepth) -> std::optional<fs::path> {
    const auto parentDepth = parts.size() - 1;
    if (parentDepth <= folderDepth || !isListing(parts, parentDepth)) return std::nullopt;
    return pathOf(parts, parentDepth);
  };
  const auto* what = placeName(parts);

  if (home) {
    // Whatever lies in an application's own home is that application's. Below it the name says
    // what the item is from the application's own folder where it keeps one (a browser's
    // "google-chrome" in its cache), else from the folder of its home that holds the item.
    const auto homeDepth = home->pattern.size();
    const Parts homeParts(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(homeDepth));
    const auto name = nameOf(homeParts);
    auto application = desktopName(filledIn(home->home->desktopFileId, name));
    if (!application) application = tableName(homeParts);
    if (!application) application = name;
    if (what) {
      return ItemOwner{*application, pathOf(parts, parts.size()), home->home->kind, place(homeDepth), std::nullopt,
                       *what};
    }
    auto below = homeDepth;
    if (depth > 0) {
      const Parts folder(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(depth));
      const auto own = knownName(folder);
      const bool same = lowered(nameOf(folder)) == lowered(name) || (own && lowered(*own) == lowered(*application));
      below = same ? depth : depth - 1;
    }
    return ItemOwner{*application, pathOf(parts, below), home->home->kind, place(homeDepth), listing(below)};
  }
  // A cache every desktop has is what it is, whoever wrote it.
  if (what) return ItemOwner{*what, pathOf(parts, parts.size()), "", place(parts.size()), std::nullopt};
  if (depth == 0) return std::nullopt;
  const Parts folder(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(depth));
  auto application = knownName(folder);
  if (!application) {
    // A folder its own name names alone is named as it always was; a generic word names nobody.
    if (depth == parts.size() || isGenericName(folder.back())) return std::nullopt;
    application = nameOf(folder);
  }
  return ItemOwner{*application, pathOf(parts, depth), "", place(depth), listing(depth)};
}

std::optional<std::string> ItemOwners::knownName(const Parts& folder) const {
  const auto [found, added] = knownNames_.try_emplace(folder);
  if (!added) return found->second;
  const auto name = nameOf(folder);
  auto known = desktopName(name + ".desktop");
  if (!known && lowered(name) != name) known = desktopName(lowered(name) + ".desktop");
  // A generic word is no application's name, whatever entry ends in it ("org.gnome.Logs").
  if (!known && !isGenericName(name)) known = lastPartName(name);
  if (!known) known = tableName(folder);
  found->second = known;
  return known;
}

std::optional<std::string> ItemOwners::tableName(const Parts& folder) const {
  for (const auto& [pattern, name] : names_) {
    if (pattern.empty() || pattern.size() > folder.size()) continue;
    auto part = folder.end() - static_cast<std::ptrdiff_t>(pattern.size());
    const bool matches = std::all_of(pattern.begin(), pattern.end(), [&](const std::string& key) {
      return ::fnmatch(key.c_str(), std::string(withoutLeadingDot(*part++)).c_str(), FNM_CASEFOLD) == 0;
    });
    if (matches) return name;
  }
  return std::nullopt;
}

std::optional<std::string> ItemOwners::desktopName(const std::string& desktopFileId) const {
  const auto [found, added] = desktopNames_.try_emplace(desktopFileId);
  if (added) found->second = printable(desktop_.applicationName(desktopFileId));
  return found->second;
}

std::optional<std::string> ItemOwners::lastPartName(const std::string& name) const {
  if (!idsByLastPart_) {
    auto& ids = idsByLastPart_.emplace();
    constexpr std::string_view suffix = ".desktop";
    for (const auto& id : desktop_.desktopFileIds()) {
      if (!id.ends_with(suffix)) continue;
      const auto stem = std::string_view(id).substr(0, id.size() - suffix.size());
      // Only a reverse-domain id has parts; a plain one is asked for by its whole name.
      const auto dot = stem.rfind('.');
      if (dot == std::string_view::npos || dot + 1 == stem.size()) continue;
      ids.emplace(lowered(stem.substr(dot + 1)), id);
    }
  }
  const auto key = lowered(name);
  if (idsByLastPart_->count(key) != 1) return std::nullopt;
  return desktopName(idsByLastPart_->find(key)->second);
}

const std::string* ItemOwners::placeName(const Parts& parts) const {
  for (const auto& [pattern, name] : placeNames_) {
    if (pattern.size() == parts.size() && startsWith(parts, pattern)) return &name;
  }
  return nullptr;
}

bool ItemOwners::isListing(const Parts& parts, std::size_t depth) const {
  return std::any_of(listings_.begin(), listings_.end(), [&](const Pattern& listing) {
    return listing.size() == depth && startsWith(parts, listing);
  });
}

}  // namespace morvantide::engine

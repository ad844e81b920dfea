#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/clean_category.h"

namespace morvantide::engine {

// A fixed, built-in table that explains in a sentence or two what a file or folder is and
// whether it is safe to remove. Nothing is downloaded, learned or stored; safe on any thread.
namespace VeskKnowledgeBase {

struct Entry {
  // Lower-case keys; a name matches when its lower-cased form contains one of them.
  std::vector<std::string> matches;
  std::string explanation;
  bool safeToDelete = true;

  bool operator==(const Entry&) const = default;
};

// The first table entry with a key contained in the lower-cased name, or none.
std::optional<Entry> lookup(std::string_view name);

// The matching table entry, or else the fixed explanation of the category (no keys, safe to
// delete). Always gives an answer.
Entry explain(std::string_view name, CleanCategory category);

}  // namespace VeskKnowledgeBase

}  // namespace morvantide::engine

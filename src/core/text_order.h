#pragma once

#include <memory>
#include <string_view>

struct UCollator;

namespace morvantide {

// The order in which names are listed for the user (Trash items, applications, startup items):
// the alphabetical order of the user's language, as ICU collates it, with letter case ignored.
// So "Ärger" and "ärger" sort as equals, in German before "Zoom", in Swedish after it. A sort
// makes one NameOrder and uses it for all its comparisons; copies share it.
class NameOrder {
 public:
  // The order of `locale`, a POSIX locale name ("sv_SE.UTF-8", "de_DE@euro") or an ICU one.
  // "C", "POSIX", an empty name and a language ICU does not know give Unicode's default order.
  explicit NameOrder(std::string_view locale);

  // True when `a` sorts before `b`. Bytes that are not UTF-8 sort as the replacement character.
  bool operator()(std::string_view a, std::string_view b) const;

 private:
  // None when ICU could not open even its default order: names then compare byte by byte.
  std::shared_ptr<UCollator> collator_;
};

}  // namespace morvantide

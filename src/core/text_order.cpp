#include "core/text_order.h"

#include <unicode/ucol.h>

#include <string>

namespace morvantide {
namespace {

// The ICU name of a POSIX locale: its codeset (".UTF-8") goes; "C" and "POSIX" are ICU's root.
std::string icuLocaleName(std::string_view locale) {
  std::string name(locale.substr(0, locale.find('.')));
  if (const auto modifier = locale.find('@'); modifier != std::string_view::npos && name.find('@') == std::string::npos) {
    name += locale.substr(modifier);
  }
  if (name == "C" || name == "POSIX") return {};
  return name;
}

}  // namespace

NameOrder::NameOrder(std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(icuLocaleName(locale).c_str(), &status);
  if (U_FAILURE(status) || collator == nullptr) return;
  // Secondary strength: letters and their accents decide, letter case does not.
  ucol_setStrength(collator, UCOL_SECONDARY);
  collator_.reset(collator, ucol_close);
}

bool NameOrder::operator()(std::string_view a, std::string_view b) const {
  if (!collator_) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = ucol_strcollUTF8(collator_.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                  static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return a < b;
  return order == UCOL_LESS;
}

}  // namespace morvantide

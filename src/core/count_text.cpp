/*
 * Only a count of exactly 1 takes the singular, so -1 reads "-1 items".
 */
#include "core/count_text.h"

namespace morvantide {

std::string countText(std::int64_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

}  // namespace morvantide

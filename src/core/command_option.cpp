/*
 * Example: with option "--panel", both "--panel" and "-panel" match, while "---panel" and "panel"
 * do not.
 */
#include "core/command_option.h"

namespace morvantide {

bool isOption(std::string_view argument, std::string_view option) {
  if (argument == option) return true;
  return option.starts_with("--") && argument.starts_with('-') && !argument.starts_with("--") &&
         argument.substr(1) == option.substr(2);
}

}  // namespace morvantide

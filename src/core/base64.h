#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvantide {

// `bytes` in the standard Base64 alphabet, padded with "=".
std::string toBase64(std::string_view bytes);
// The bytes of a Base64 text (padding optional); none when it holds a character of no alphabet.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace morvantide

#pragma once

#include <string>
#include <string_view>

namespace morvantide {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` as readable UTF-8: every byte that belongs to no well-formed sequence is written as
// "\xHH" (upper-case hex), the rest as it is. A file name from an old Latin-1 archive then reads
// "R\xE9sum\xE9s", and two such names stay apart where replacement characters would merge them.
// Well-formed text comes back unchanged.
std::string escapingInvalidUtf8(std::string_view text);

}  // namespace morvantide

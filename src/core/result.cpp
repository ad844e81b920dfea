/*
 * An Error carries the code and "what: " followed by strerror's text.
 */
#include "core/result.h"

#include <cstring>

namespace morvantide {

Error systemError(int code, const std::string& what) { return Error{code, what + ": " + std::strerror(code)}; }

}  // namespace morvantide

// Property lists come from files anyone can write (launch agents, application bundles): no input
// may crash the reader, make it read out of bounds, or let it grow without limit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/startup/malware_scanner.h"
#include "services/parsers/property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using morvantide::services::PropertyList;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto plist = PropertyList::parse(bytes)) {
    (void)plist->text("Label");
    (void)plist->text("CFBundleIdentifier");
    (void)morvantide::services::MalwareScanner::resolveExecutable(*plist);
  }
  return 0;
}

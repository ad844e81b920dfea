// systemd user units lie in folders any program of the user's may write, and systemctl's listing
// names them: no text may crash the reader of the programs a unit starts or of the listing.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/parsers/software_tool_output.h"
#include "services/parsers/unit_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvantide::services;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const UnitSpecifiers specifiers{{'h', "/home/fuzz"}, {'u', "fuzz"}, {'U', "1000"}};
  for (const auto& program : execStartPrograms(text)) (void)withSpecifiers(program, specifiers);
  (void)software_tool_output::parseUnitFiles(text);
  return 0;
}

/*
 * Judges a signature only by whether codesign's run gives a result; its text is not read, and
 * unavailable is never returned.
 */
#include "platform/signature_probe.h"

namespace morvantide::platform {

SignatureCheck CodesignSignatureProbe::check(const std::filesystem::path& program) const {
  const auto output = runner_.run({"/usr/bin/codesign", {"-dv", "--verbose=0", program.string()}},
                                  command_options::malwareCheck);
  return output ? SignatureCheck::valid : SignatureCheck::invalid;
}

}  // namespace morvantide::platform

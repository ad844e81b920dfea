#pragma once

#include <filesystem>

#include "platform/command_runner.h"

namespace morvantide::platform {

// What a code-signature check says about an existing program.
enum class SignatureCheck {
  valid,        // signed, and the signature holds
  invalid,      // unsigned, or the check rejected it
  unavailable,  // this system cannot check signatures: no verdict
};

// Checks whether a program is validly code-signed.
class SignatureProbe {
 public:
  virtual ~SignatureProbe() = default;
  virtual SignatureCheck check(const std::filesystem::path& program) const = 0;
};

// Runs "/usr/bin/codesign -dv --verbose=0 PROGRAM": valid exactly when it starts and exits with
// status 0, so a program it rejects and every program when it cannot be started are invalid.
class CodesignSignatureProbe final : public SignatureProbe {
 public:
  explicit CodesignSignatureProbe(const CommandRunner& runner) : runner_(runner) {}
  SignatureCheck check(const std::filesystem::path& program) const override;

 private:
  const CommandRunner& runner_;
};

// Linux programs carry no code signature to check: every answer is "unavailable", which makes no
// finding (otherwise every program on the machine would count as unsigned).
class UnavailableSignatureProbe final : public SignatureProbe {
 public:
  SignatureCheck check(const std::filesystem::path&) const override { return SignatureCheck::unavailable; }
};

}  // namespace morvantide::platform

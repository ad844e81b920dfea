#include "services/apps/installed_app.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "platform/paths.h"

namespace morvantide::services {
namespace {

bool mentions(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != text.npos; });
}

}  // namespace

bool isPlainName(std::string_view name) {
  // Only a plain name keeps each trace directly inside its location's folder. "..", "../.." or
  // "a/../../Documents" would otherwise offer ~/Library, the home folder or the Documents folder
  // to the Trash.
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

AppArchitecture architectureOf(std::string_view description) {
  // A Mach-O file names "arm64" and "x86_64"; an ELF file "ARM aarch64", "x86-64" or "Intel 80386".
  const bool arm = mentions(description, {"arm64", "aarch64"});
  const bool intel = mentions(description, {"x86_64", "x86-64", "Intel 80386"});
  if (arm && intel) return AppArchitecture::universal;
  if (arm) return AppArchitecture::appleSilicon;
  if (intel) return AppArchitecture::intel;
  return AppArchitecture::unknown;
}

std::string InstalledApp::name() const {
  if (!displayName.empty()) return displayName;
  return std::filesystem::path(platform::lastComponent(url)).stem().string();
}

}  // namespace morvantide::services

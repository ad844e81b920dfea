#include "app/settings_texts.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace morvantide::app {
namespace {

constexpr std::array<FrequencyChoice, 3> kFrequencies{{{"Daily", 1}, {"Weekly", 7}, {"Monthly", 30}}};

}  // namespace

QString versionLine(const std::optional<QString>& shortVersion, const std::optional<QString>& build) {
  return shortVersion.value_or(QStringLiteral("1.1")) + QStringLiteral(" (") + build.value_or(QStringLiteral("2")) +
         QLatin1Char(')');
}

QString applicationVersionLine() {
#ifdef MORVANTIDE_VERSION
  const std::optional<QString> shortVersion = QStringLiteral(MORVANTIDE_VERSION);
#else
  const std::optional<QString> shortVersion;
#endif
#ifdef MORVANTIDE_BUILD
  const std::optional<QString> build = QStringLiteral(MORVANTIDE_BUILD);
#else
  const std::optional<QString> build;
#endif
  return versionLine(shortVersion, build);
}

QString accountName(uid_t uid) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
  passwd entry{};
  passwd* found = nullptr;
  // A buffer too small for the entry is enlarged; any other failure means no name.
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_name == nullptr) return QString::number(uid);
  return QString::fromLocal8Bit(found->pw_name);
}

std::span<const FrequencyChoice> frequencyChoices() { return kFrequencies; }

}  // namespace morvantide::app

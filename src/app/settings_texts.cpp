/*
 * Builds the texts of the settings and about screens. These are the scope sentence, which depends
 * on whether there are folders outside home, and the version line and about caption, which use the
 * build's macros with fixed fallbacks. It also looks up an account name from a user id and
 * provides the fixed table of cleaning frequencies.
 */
#include "app/settings_texts.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "app/kit/cleaned_places.h"
#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"

namespace morvantide::app {
namespace {

// Each choice pairs a label with a day count; frequencyChoices returns a span over this static
// array, so the span stays valid for the whole run.
constexpr std::array<FrequencyChoice, 3> kFrequencies{{{"Daily", 1}, {"Weekly", 7}, {"Monthly", 30}}};

// The version this program was built with, where the build names one.
std::optional<QString> builtVersion() {
#ifdef MORVANTIDE_VERSION
  return QStringLiteral(MORVANTIDE_VERSION);
#else
  return std::nullopt;
#endif
}

}  // namespace

// Example: with no folders elsewhere, the text is the "only reads and cleans inside this home
// folder" sentence followed by the sentence about what it never modifies.
QString scopeText(const std::vector<engine::ElsewhereFolder>& elsewhere) {
  const QString never = QStringLiteral(
      "It never modifies system files, other user accounts, or anything requiring administrator rights.");
  if (elsewhere.empty()) {
    return QStringLiteral("Morvantide only reads and cleans inside this home folder by default. ") + never;
  }
  return QStringLiteral("Morvantide reads and cleans inside this home folder and in ") +
         foldersElsewhereText(elsewhere) +
         QStringLiteral(", which lies outside it: what it moves from there goes to the Trash of the disk it lies "
                        "on. ") +
         never;
}

QString versionLine(const std::optional<QString>& shortVersion, const std::optional<QString>& build) {
  return shortVersion.value_or(QStringLiteral("1.1")) + QStringLiteral(" (") + build.value_or(QStringLiteral("2")) +
         QLatin1Char(')');
}

QString applicationVersionLine() {
  const auto shortVersion = builtVersion();
#ifdef MORVANTIDE_BUILD
  const std::optional<QString> build = QStringLiteral(MORVANTIDE_BUILD);
#else
  const std::optional<QString> build;
#endif
  return versionLine(shortVersion, build);
}

QString aboutCaption() {
  // This uses the same "1.1" fallback as the version line when the build names no version.
  return QStringLiteral("v") + builtVersion().value_or(QStringLiteral("1.1")) + QStringLiteral(": ") +
         toQString(adaptToPlatform("unified Smart Scan, browser/mail/downloads cleanup, Space Map treemap, menu bar "
                                   "quick clean, and Sparkle auto-updates."));
}

QString accountName(uid_t uid) {
  // sysconf returns -1 when there is no fixed limit; the buffer then starts at 4096 bytes.
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
  passwd entry{};
  passwd* found = nullptr;
  // A buffer too small for the entry is enlarged; any other failure means no name.
  while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  // Example: for uid 1000 with no entry, or with an entry that has no name, the result is "1000".
  if (found == nullptr || found->pw_name == nullptr) return QString::number(uid);
  return QString::fromLocal8Bit(found->pw_name);
}

std::span<const FrequencyChoice> frequencyChoices() { return kFrequencies; }

}  // namespace morvantide::app

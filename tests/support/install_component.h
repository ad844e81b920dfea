#pragma once

#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

namespace morvantide::testing {

// Installs the build's `component` under `prefix`, as `cmake --install build --component X
// --prefix P` does; what went wrong, empty when nothing did. For binaries given MORVANTIDE_CMAKE
// and MORVANTIDE_BUILD_DIR.
inline std::string installComponent(const char* component, const std::filesystem::path& prefix) {
  QProcess install;
  install.start(QStringLiteral(MORVANTIDE_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(MORVANTIDE_BUILD_DIR), QStringLiteral("--component"),
                 QString::fromLatin1(component), QStringLiteral("--prefix"), QString::fromStdString(prefix)});
  if (!install.waitForFinished(30000)) return "cmake --install did not finish";
  if (install.exitCode() != 0) return install.readAllStandardError().toStdString();
  return {};
}

}  // namespace morvantide::testing

#include "app/settings_texts.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include "app/app.h"

namespace morvantide::app {
namespace {

TEST(SettingsTexts, TheVersionLineStandsInForWhatIsMissing) {
  EXPECT_EQ(versionLine(QStringLiteral("1.4.0"), QStringLiteral("37")), "1.4.0 (37)");
  EXPECT_EQ(versionLine(std::nullopt, std::nullopt), "1.1 (2)");
  EXPECT_EQ(versionLine(QStringLiteral("1.4.0"), std::nullopt), "1.4.0 (2)");
  EXPECT_EQ(versionLine(std::nullopt, QStringLiteral("37")), "1.1 (37)");
  // This build names its version; its build number is the packager's.
  EXPECT_TRUE(applicationVersionLine().startsWith(applicationVersion() + QStringLiteral(" (")))
      << applicationVersionLine().toStdString();
}

TEST(SettingsTexts, TheAccountIsTheLoginNameOrItsNumber) {
  EXPECT_EQ(accountName(0), "root");
  // A number no user database hands out.
  const uid_t unknown = 4'000'000'000u;
  ASSERT_EQ(getpwuid(unknown), nullptr);
  EXPECT_EQ(accountName(unknown), "4000000000");
}

}  // namespace
}  // namespace morvantide::app

/*
 * Tests percentage and date formatting. percentNumber turns a fraction into a whole percent,
 * truncating toward zero and holding non-finite or huge values at the 64-bit limits. The date
 * helpers format one fixed instant per locale in the local time zone, and the short time never
 * depends on the seconds.
 */
#include "app/kit/text_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace morvantide::app {
namespace {

TEST(PercentText, TruncatesTowardZeroAndHoldsValuesThatDoNotFit) {
  struct Case {
    double fraction;
    std::int64_t number;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // 0.736 gives 73.6, truncated to 73. -0.015 gives -1.5, truncated toward zero to -1 rather than
  // floored to -2. NaN maps to 0, while the infinities and 1e300 saturate at the int64 limits.
  const Case cases[] = {
      {0.0, 0},
      {0.736, 73},
      {0.999, 99},
      {1.0, 100},
      {1.2, 120},
      {-0.015, -1},
      {std::nan(""), 0},
      {infinity, std::numeric_limits<std::int64_t>::max()},
      {-infinity, std::numeric_limits<std::int64_t>::min()},
      {1e300, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(percentNumber(c.fraction), c.number) << c.fraction;
  EXPECT_EQ(percentText(0.736), QStringLiteral("73%"));
}

TEST(DateTexts, FollowTheLocaleInTheLocalTimeZone) {
  // 2025-01-05 14:42:30 UTC is 15:42 in Berlin.
  const auto time = SystemTime(std::chrono::seconds(1736088150));
  const QLocale american(QLocale::English, QLocale::UnitedStates);
  // Newer locale data puts a narrow space before "PM"; either is the locale's own.
  const auto spaced = [](QString text) { return text.replace(QChar(0x202F), QLatin1Char(' ')); };
  EXPECT_EQ(spaced(abbreviatedDateTimeText(time, american)), QStringLiteral("Jan 5, 2025, 3:42 PM"));
  EXPECT_EQ(numericDateText(time, american), QStringLiteral("1/5/25"));
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(abbreviatedDateTimeText(time, german), QStringLiteral("5. Jan. 2025, 15:42"));
  // For the C locale only the time part is checked: it is 24-hour and follows a comma.
  EXPECT_EQ(abbreviatedDateTimeText(time, QLocale::c()).right(7), QStringLiteral(", 15:42"));
}

TEST(DateTexts, TheShortTimeHasHoursAndMinutesButNeverSecondsInEveryLocale) {
  // 15:42:30 in Berlin.
  const auto time = SystemTime(std::chrono::seconds(1736088150));
  const auto spaced = [](QString text) { return text.replace(QChar(0x202F), QLatin1Char(' ')); };
  const std::pair<QLocale, QString> cases[] = {
      {QLocale::c(), QStringLiteral("15:42")},
      {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("3:42 PM")},
      {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("15:42")},
  };
  for (const auto& [locale, expected] : cases) EXPECT_EQ(spaced(shortTimeText(time, locale)), expected) << locale.name().toStdString();
  // Whatever the locale's own pattern, the seconds change nothing.
  for (const auto& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    EXPECT_EQ(shortTimeText(time, locale), shortTimeText(time - std::chrono::seconds(30), locale))
        << locale.name().toStdString();
  }
}

}  // namespace
}  // namespace morvantide::app

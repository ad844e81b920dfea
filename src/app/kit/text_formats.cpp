#include "app/kit/text_formats.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "core/count_text.h"

namespace morvantide::app {
namespace {

QDateTime localDateTime(SystemTime time) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

// The locale's long date without its weekday and with the month abbreviated: "MMMM d, yyyy"
// becomes "MMM d, yyyy", "dddd, d. MMMM yyyy" becomes "d. MMM yyyy".
QString abbreviatedDateFormat(const QLocale& locale) {
  QString format = locale.dateFormat(QLocale::LongFormat);
  static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*"));
  format.remove(weekday);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  return format.trimmed();
}

// The locale's short time with any seconds taken out, with the separator before them: the C
// locale's "HH:mm:ss" becomes "HH:mm"; "h:mm AP" stays as it is.
QString timeWithoutSecondsFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::ShortFormat);
  static const QRegularExpression seconds(QStringLiteral("[^\\w']?s{1,2}(?:[.,]z+)?"));
  format.remove(seconds);
  return format.trimmed();
}

}  // namespace

std::int64_t percentNumber(double fraction) {
  if (std::isnan(fraction)) return 0;
  const double hundredfold = std::trunc(fraction * 100.0);
  // 2^63 is exactly representable; anything at or beyond it (or below -2^63) does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (hundredfold >= limit) return std::numeric_limits<std::int64_t>::max();
  if (hundredfold < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(hundredfold);
}

QString countText(std::int64_t count, std::string_view singular, std::string_view plural) {
  return toQString(morvantide::countText(count, singular, plural));
}

QString changedSinceScanText(std::size_t count) {
  return QStringLiteral("Skipped %1 (changed since the scan)").arg(countText(static_cast<std::int64_t>(count), "item", "items"));
}

QString percentText(double fraction) { return QString::number(percentNumber(fraction)) + QLatin1Char('%'); }

QString abbreviatedDateTimeText(SystemTime time, const QLocale& locale) {
  const auto local = localDateTime(time);
  return locale.toString(local.date(), abbreviatedDateFormat(locale)) + QStringLiteral(", ") +
         locale.toString(local.time(), timeWithoutSecondsFormat(locale));
}

QString shortTimeText(SystemTime time, const QLocale& locale) {
  return locale.toString(localDateTime(time).time(), timeWithoutSecondsFormat(locale));
}

QString numericDateText(SystemTime time, const QLocale& locale) {
  return locale.toString(localDateTime(time).date(), QLocale::ShortFormat);
}

}  // namespace morvantide::app

#include "app/kit/toolkit_texts.h"

#include <QCoreApplication>
#include <QTranslator>

namespace morvantide::app {
namespace {

// Answers the toolkit's words that end in three dots with the ellipsis character, and leaves every
// other word to the toolkit (an empty answer).
class EllipsisTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char*, const char* sourceText, const char*, int) const override {
    const QString source = QString::fromUtf8(sourceText);
    if (!source.endsWith(QLatin1String("..."))) return {};
    return source.chopped(3) + QChar(0x2026);
  }
};

}  // namespace

void installToolkitTexts() {
  static const bool installed = [] {
    QCoreApplication::installTranslator(new EllipsisTexts(QCoreApplication::instance()));
    return true;
  }();
  (void)installed;
}

}  // namespace morvantide::app

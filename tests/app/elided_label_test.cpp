/*
 * Checks that ElidedLabel shows its whole text when it fits, and otherwise drops the middle while
 * keeping the full text and a tooltip.
 */
#include "app/elided_label.h"

#include <gtest/gtest.h>

namespace morvantide::app {
namespace {

TEST(ElidedLabel, LeavesOutTheMiddleOfWhatDoesNotFitAndKeepsTheWholeText) {
  const QString path = QStringLiteral("/home/someone/Documents/Projects/Archive/2024/Quarterly/report-final.pdf");
  ElidedLabel label(path, TextStyle::body);
  label.resize(label.sizeHint());
  EXPECT_EQ(label.shownText(), path);

  // A third of the text's width forces eliding while leaving room for both ends.
  label.resize(label.fontMetrics().horizontalAdvance(path) / 3, label.height());
  const QString shown = label.shownText();
  EXPECT_LT(shown.size(), path.size());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".pdf")));
  EXPECT_TRUE(shown.contains(QStringLiteral("…")));
  // Only the shown text is cut. text() and the tooltip keep the full path.
  EXPECT_EQ(label.text(), path);
  EXPECT_EQ(label.toolTip(), path);
  // A row can squeeze it down to the ellipsis.
  EXPECT_LT(label.minimumSizeHint().width(), label.width());
}

}  // namespace
}  // namespace morvantide::app

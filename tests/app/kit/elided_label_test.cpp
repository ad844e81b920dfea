/*
 * Checks that an ElidedLabel keeps its full text and tooltip while showing a middle-shortened form
 * that fits its width, and that it shows the full text once there is room.
 */
#include "app/kit/elided_label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHBoxLayout>

#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

TEST(ElidedLabel, ShortensInTheMiddleToFitAndShowsEverythingWhenThereIsRoom) {
  const QString path = QStringLiteral("/home/bob/Movies/Holidays/2024/Summer in the mountains/Day 3 - the lake.mov");
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  auto* label = new ElidedLabel(path, TextStyle::body);
  layout->addWidget(label);
  layout->addStretch(1);
  // At 200 pixels the long path cannot fit, so the shown text keeps its start and its end with an
  // ellipsis between them.
  row.resize(200, 40);
  row.show();
  morvantide::testing::processEvents();

  EXPECT_EQ(label->fullText(), path);
  EXPECT_EQ(label->toolTip(), path);
  const QString shown = label->text();
  ASSERT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".mov")));
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->width());

  // Widening the row to the path's full advance plus 60 pixels leaves room for the whole path.
  row.resize(QFontMetrics(label->font()).horizontalAdvance(path) + 60, 40);
  morvantide::testing::processEvents();
  EXPECT_EQ(label->text(), path);

  // setFullText updates the shown text at once, without waiting for events to run.
  label->setFullText(QStringLiteral("/home/bob/a.txt"));
  EXPECT_EQ(label->text(), QStringLiteral("/home/bob/a.txt"));
}

}  // namespace
}  // namespace morvantide::app

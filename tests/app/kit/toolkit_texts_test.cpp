#include "app/kit/toolkit_texts.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/kit/confirmation_dialog.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

// The one button of the box whose words the toolkit writes, found by what it says.
QPushButton* detailsButton(QMessageBox& box) {
  for (auto* button : box.findChildren<QPushButton*>()) {
    if (button->text().contains(QStringLiteral("Details"))) return button;
  }
  return nullptr;
}

TEST(ToolkitTexts, TheDetailsButtonEndsInTheEllipsisAsEveryOtherLabelDoes) {
  installToolkitTexts();
  installToolkitTexts();  // a second call changes nothing
  QWidget screen;
  screen.show();
  auto* box = askToConfirm(&screen,
                           {QStringLiteral("Move 2 items to Trash?"), {}, {QStringLiteral("a"), QStringLiteral("b")},
                            QStringLiteral("Move"), false},
                           [] {});
  auto* details = detailsButton(*box);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->text(), QStringLiteral("Show Details\u2026"));
  QTest::mouseClick(details, Qt::LeftButton);
  EXPECT_EQ(details->text(), QStringLiteral("Hide Details\u2026"));
  // Words without the three dots are the toolkit's own.
  EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
  box->close();
  morvantide::testing::processEvents();
}

}  // namespace
}  // namespace morvantide::app

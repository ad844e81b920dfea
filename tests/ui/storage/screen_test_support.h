#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

namespace morvantide::ui::testing {

// Clicks a check box on its indicator, as a user does.
inline void clickCheckBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// The confirmation box open over `screen`; none when there is none.
inline QMessageBox* openConfirmation(QWidget* screen) {
  auto* box = screen->findChild<QMessageBox*>(QStringLiteral("confirmationDialog"));
  return box != nullptr && box->isVisible() ? box : nullptr;
}

// Clicks the confirmation's button `name` ("confirmButton" or "cancelButton").
inline void answer(QMessageBox* box, const char* name) {
  QTest::mouseClick(box->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

}  // namespace morvantide::ui::testing

// The Memory Optimizer's question names the application by its desktop entry's Name, which any
// entry in ~/.local/share/applications sets. The box reads its text as markup when it looks like
// markup, so a name can lay the question out as it likes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include "app/kit/confirmation_dialog.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

TEST(ConfirmationMarkup, ANameFromADesktopEntryIsShownAsTextNotAsMarkup) {
  QWidget screen;
  screen.show();
  const QString name = QStringLiteral("<img width=1600 height=900 src=x>Files");
  QPointer<QMessageBox> box = askToConfirm(
      &screen, {QStringLiteral("Quit %1?").arg(name), QStringLiteral("%1 is asked to quit.").arg(name), {},
                QStringLiteral("Quit"), true},
      [] {});
  ASSERT_FALSE(box.isNull());
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  // As text the name is one short line; as markup it is a picture of 1600 by 900.
  EXPECT_LT(label->sizeHint().height(), 200) << "the name was laid out as markup";
  auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  ASSERT_NE(informative, nullptr);
  EXPECT_EQ(informative->textFormat(), Qt::PlainText);
  box->close();
}

}  // namespace
}  // namespace morvantide::app

#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/kit/elided_label.h"
#include "support/app_fixture.h"
#include "ui/cleaning/cleaning_screen_fixture.h"
#include "ui/cleaning/junk_clean_screen.h"

namespace morvantide::ui::testing {

// What a junk-clean screen shows to a user, read from its widgets.
class JunkCleanProbe {
 public:
  explicit JunkCleanProbe(const JunkCleanScreen& screen) : screen_(screen) {}

  // The name of the state on screen: "scanningView", "resultsView", "emptyState" or "successState".
  QString state() const { return screen_.findChild<QStackedWidget*>()->currentWidget()->objectName(); }
  bool waitForScanToEnd() const {
    return morvantide::testing::waitUntil([this] { return !screen_.isScanning(); });
  }
  QString text(const char* name) const { return screen_.findChild<QLabel*>(QString::fromLatin1(name))->text(); }
  QAbstractButton* button(const char* name) const {
    return screen_.findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
  void click(const char* name) const {
    QTest::mouseClick(button(name), Qt::LeftButton);
    morvantide::testing::processEvents();
  }
  // The listed names, card by card, as they stand on screen.
  std::vector<std::string> rows() const {
    std::vector<std::string> names;
    for (auto* label : screen_.findChildren<app::ElidedLabel*>(QStringLiteral("itemName"))) {
      names.push_back(label->fullText().toStdString());
    }
    return names;
  }
  // Clicks the tick box of the row named `name`.
  void tick(const std::string& name) const {
    for (auto* row : screen_.findChildren<QWidget*>(QStringLiteral("itemRow"))) {
      if (row->findChild<app::ElidedLabel*>(QStringLiteral("itemName"))->fullText().toStdString() == name) {
        QTest::mouseClick(row->findChild<QCheckBox*>(QStringLiteral("itemToggle")), Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no row " << name;
  }

 private:
  const JunkCleanScreen& screen_;
};

// A fresh screen over the fixture's services, shown at a size that holds a few cards.
template <typename Screen>
std::unique_ptr<Screen> showScreen(morvantide::testing::CleaningScreenFixture& fixture) {
  auto screen = std::make_unique<Screen>(fixture.services(), fixture.navigator());
  screen->resize(900, 700);
  screen->show();
  return screen;
}

// Checks that every text `screen` shows is whole and that the screen asks for no more width than
// it is given, at each width of the window's screen pane from the narrowest up: a screen wider than
// the pane makes the window scroll sideways. Lists' names, which are shortened on purpose, are
// left out.
inline void expectWholeAtEveryWidth(QWidget& screen, const std::string& what) {
  for (int width = 760; width <= 1400; width += 40) {
    screen.resize(width, 700);
    morvantide::testing::processEvents();
    EXPECT_LE(screen.minimumSizeHint().width(), width) << what << " at " << width;
    for (auto* label : screen.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty() || qobject_cast<app::ElidedLabel*>(label) != nullptr) {
        continue;
      }
      const QRect room = label->contentsRect();
      const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100'000),
                                                             label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
      EXPECT_LE(needed.width(), room.width()) << what << " at " << width << ": " << label->text().toStdString();
      EXPECT_LE(needed.height(), room.height()) << what << " at " << width << ": " << label->text().toStdString();
    }
  }
}

// The names of `items`, in order.
inline std::vector<std::string> namesOf(const std::vector<engine::CleanableItem>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.name());
  return names;
}

}  // namespace morvantide::ui::testing

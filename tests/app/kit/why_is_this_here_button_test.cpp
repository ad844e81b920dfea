/*
 * Tests the button that opens a popup explaining one listed item, whose text comes from the
 * Explain function given to the button: either the knowledge base's explain or a lambda written in
 * the test. Each test puts buttons in a parent widget, opens them by clicking through the open
 * helper, and reads the popup's parts by object name. The tests check the explanation, verdict,
 * colour and symbol; that Explain is called only when a popup opens; how the popup sizes to long
 * text; and where it opens on the screen. Tests that fix the palette's appearance reset it at
 * their end.
 */
#include "app/kit/why_is_this_here_button.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "app/kit/elided_label.h"
#include "app/kit/platform_terms.h"
#include "app/kit/styled_label.h"
#include "app/kit/symbol_view.h"
#include "app/kit/vesk_palette.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using engine::CleanCategory;
using morvantide::testing::processEvents;
namespace kb = engine::VeskKnowledgeBase;

// Opens the popup as a user does and lets it show.
QFrame* open(WhyIsThisHereButton& button) {
  // The click goes to the widget as a user's would, and processing events lets the popup appear
  // before popup() is read; the tests treat a null result as a popup that did not open.
  QTest::mouseClick(&button, Qt::LeftButton);
  processEvents();
  return button.popup();
}

// Assumes the popup holds a QLabel with that object name; findChild searches recursively through
// the popup's descendants.
QString textOf(const QFrame* popup, const char* name) {
  return popup->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

TEST(WhyIsThisHereButton, TellsFromTheKnowledgeBaseWhatTheItemIsAndWhetherItIsSafe) {
  // A fixed light appearance makes the palette functions in the cases return the same colours the
  // popup was given; it is cleared at the end of the test.
  VeskPalette::setAppearanceOverride(Appearance::light);
  struct Case {
    const char* name;
    CleanCategory category;
    const char* verdict;
    const char* symbol;
    QColor (*colour)();
  };
  // A matching entry answers whatever the category; a name that matches none gets its category's
  // explanation, which is always safe.
  const std::vector<Case> cases{
      {"com.docker.docker", CleanCategory::userCaches, "Worth a second look", "exclamationmark.triangle.fill",
       VeskPalette::amber},
      {"DerivedData", CleanCategory::userLogs, "Safe to delete", "checkmark.circle.fill", VeskPalette::emerald},
      {"com.example.unknown", CleanCategory::tempFiles, "Safe to delete", "checkmark.circle.fill",
       VeskPalette::emerald},
      {"data_1", CleanCategory::browserData, "Safe to delete", "checkmark.circle.fill", VeskPalette::emerald},
  };
  // Each case gets a fresh row, which owns its button and is destroyed at the end of the
  // iteration, so no popup from an earlier case is left over.
  for (const auto& c : cases) {
    QWidget row;
    auto* button = new WhyIsThisHereButton(QString::fromLatin1(c.name), c.category, kb::explain, &row);
    row.show();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Why is this here?"));
    auto* popup = open(*button);
    ASSERT_NE(popup, nullptr) << c.name;
    // The expected text comes from the same explain call, so the test checks that the popup passes
    // the entry through adaptToPlatform without pinning the knowledge base's wording.
    const auto entry = kb::explain(c.name, c.category);
    // Said in this system's terms: the browser's explanation names the keyring, not Keychain.
    EXPECT_EQ(textOf(popup, "whyExplanation").toStdString(), adaptToPlatform(entry.explanation)) << c.name;
    EXPECT_FALSE(textOf(popup, "whyExplanation").contains(QStringLiteral("Keychain"))) << c.name;
    EXPECT_EQ(textOf(popup, "whyVerdict"), QString::fromLatin1(c.verdict)) << c.name;
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("whyVerdict"))->palette().color(QPalette::WindowText),
              c.colour())
        << c.name;
    EXPECT_EQ(popup->findChild<SymbolView*>(QStringLiteral("whyVerdictSymbol"))->symbol(), c.symbol) << c.name;
    // The name label elides, so fullText is compared: it is the untruncated name, not what fits on
    // screen.
    EXPECT_EQ(popup->findChild<ElidedLabel*>(QStringLiteral("whyName"))->fullText(), QString::fromLatin1(c.name));
  }
  VeskPalette::setAppearanceOverride(std::nullopt);
}

TEST(WhyIsThisHereButton, AsksTheKnowledgeBaseOnlyWhenOpenedAndEachButtonOpensOnItsOwn) {
  std::vector<std::string> asked;
  // Records each name it is asked about and then answers with the knowledge base, so the vector
  // shows when the buttons call Explain and how often.
  const WhyIsThisHereButton::Explain counting = [&](std::string_view name, CleanCategory category) {
    asked.emplace_back(name);
    return kb::explain(name, category);
  };
  QWidget row;
  auto* first = new WhyIsThisHereButton(QStringLiteral("Cache.db"), CleanCategory::userCaches, counting, &row);
  auto* second = new WhyIsThisHereButton(QStringLiteral("editor.log"), CleanCategory::userLogs, counting, &row);
  // Moved 40 pixels down so the two buttons in the row do not sit on top of each other.
  second->move(0, 40);
  row.show();
  processEvents();
  EXPECT_TRUE(asked.empty()) << "listing rows asks nothing";
  EXPECT_FALSE(first->isShowingExplanation());

  ASSERT_NE(open(*first), nullptr);
  EXPECT_EQ(asked, std::vector<std::string>{"Cache.db"});
  EXPECT_FALSE(second->isShowingExplanation());

  // Escape closes it, and only it.
  QTest::keyClick(first->popup(), Qt::Key_Escape);
  // Processing events lets the Escape close take effect before either button is queried.
  processEvents();
  EXPECT_FALSE(first->isShowingExplanation());
  EXPECT_FALSE(second->isShowingExplanation());

  ASSERT_NE(open(*second), nullptr);
  EXPECT_TRUE(second->isShowingExplanation());
  EXPECT_FALSE(first->isShowingExplanation());
  EXPECT_EQ(asked, (std::vector<std::string>{"Cache.db", "editor.log"}));
}

TEST(WhyIsThisHereButton, ALongNameIsElidedInTheMiddleAndALongExplanationMakesThePopupTallerNotWider) {
  // 300 x's between a known prefix and suffix make the name far wider than the popup, so middle
  // elision must keep both ends and insert an ellipsis.
  const QString longName = QStringLiteral("com.example.") + QString(300, QLatin1Char('x')) + QStringLiteral(".end");
  std::string explanation = "Short.";
  // Captures the string by reference, so after the string is changed later in the test, the next
  // opening shows the new text; the category is ignored.
  const WhyIsThisHereButton::Explain explain = [&](std::string_view, CleanCategory) {
    return kb::Entry{{}, explanation, true};
  };
  QWidget row;
  auto* button = new WhyIsThisHereButton(longName, CleanCategory::userCaches, explain, &row);
  row.show();

  auto* popup = open(*button);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->width(), WhyIsThisHereButton::popupWidth);
  const QString shown = textOf(popup, "whyName");
  EXPECT_TRUE(shown.startsWith(QStringLiteral("com.example."))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".end"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("…")));
  // The height with the one-word explanation is the baseline; the popup is then closed, so the
  // next click asks Explain again.
  const int shortHeight = popup->height();
  QTest::keyClick(popup, Qt::Key_Escape);
  processEvents();

  explanation.clear();
  // 40 copies of a 37-character sentence give 1,480 characters, enough to wrap onto many lines at
  // the fixed popup width.
  for (int i = 0; i < 40; ++i) explanation += "A sentence that goes on for a while. ";
  popup = open(*button);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->width(), WhyIsThisHereButton::popupWidth);
  EXPECT_GT(popup->height(), shortHeight + 100);
  // The whole explanation is shown, wrapped to the popup's width.
  EXPECT_EQ(textOf(popup, "whyExplanation").toStdString(), explanation);
  const auto* label = popup->findChild<QLabel*>(QStringLiteral("whyExplanation"));
  // The label's right edge must stay inside the popup's padding, which shows the text wraps
  // instead of widening the popup.
  EXPECT_LE(label->geometry().right(), WhyIsThisHereButton::popupWidth - WhyIsThisHereButton::popupPadding);
  // The label is at least as tall as its wrapped text needs at its own width, so no line is cut
  // off.
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

TEST(WhyIsThisHereButton, OpensUnderTheButtonOrAboveItWhereTheScreenHasNoRoomBelow) {
  QWidget window;
  // Without a frame, the window's position is the button's own, because the button sits at (0, 0)
  // and the window is only the button's size.
  window.setWindowFlag(Qt::FramelessWindowHint);
  auto* button = new WhyIsThisHereButton(QStringLiteral("Cache.db"), CleanCategory::userCaches, kb::explain, &window);
  button->move(0, 0);
  window.resize(button->sizeHint());
  const QRect area = window.screen()->availableGeometry();
  for (const bool nearBottom : {false, true}) {
    // In the first pass the button is 10 pixels below the top of the available area; in the second
    // its bottom edge lies on the last row of the area, leaving no room below.
    window.move(area.left() + 100, nearBottom ? area.bottom() - button->height() : area.top() + 10);
    window.show();
    processEvents();
    auto* popup = open(*button);
    ASSERT_NE(popup, nullptr);
    const QRect shown = popup->geometry();
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (nearBottom) {
      // QRect::bottom is top + height − 1, so a popup ending one row above the button's top
      // touches it without overlapping.
      EXPECT_EQ(shown.bottom(), at.top() - 1);
    } else {
      EXPECT_EQ(shown.top(), at.bottom() + 1);
    }
    EXPECT_TRUE(area.contains(shown)) << "the popup stays on the screen";
    // The popup is closed between passes so the second click opens it again and places it anew.
    popup->close();
    processEvents();
  }
}

}  // namespace
}  // namespace morvantide::app

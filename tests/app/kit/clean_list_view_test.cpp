/*
 * Drives a CleanListView through its widgets and its accessibility tree to check how it lays out
 * cleanable items as one collapsible card per category. The helpers find cards, rows and labels by
 * object name, so the tests depend on names the view sets, such as categoryCard, itemRow and
 * itemName. Before each test, the fixture fills the view with four items in three categories and
 * shows it. The tests then replace the items, click headers, ticks and names, and check what a
 * screen reader reads.
 */
#include "app/kit/clean_list_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "app/kit/elided_label.h"
#include "app/kit/glass_card.h"
#include "app/kit/platform_terms.h"
#include "support/accessible_reading.h"
#include "support/app_fixture.h"

namespace morvantide::app {
namespace {

using engine::CleanableItem;
using engine::CleanCategory;
using morvantide::testing::processEvents;

CleanableItem item(const char* name, CleanCategory category, std::int64_t bytes) {
  return CleanableItem(std::filesystem::path("/home/u") / name, category, bytes);
}

// Returns every category card below the view's widget, in the order findChildren returns them.
QList<GlassCard*> cards(const CleanListView& list) {
  return list.widget()->findChildren<GlassCard*>(QStringLiteral("categoryCard"));
}

// Matches on the card's category property, which holds a display name such as "App Caches" rather
// than the enum. Returns null when no card has that name.
QWidget* card(const CleanListView& list, const char* category) {
  for (auto* card : cards(list)) {
    if (card->property("category").toString() == QString::fromLatin1(category)) return card;
  }
  return nullptr;
}

QString text(const QWidget* parent, const char* name) {
  return parent->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The rows of a card whose tick box is named `name`.
QCheckBox* toggleOf(const CleanListView& list, const char* name) {
  // Matches a row by its full text rather than the shortened text on screen, so the row is found
  // even in a narrow view. Returns null when no row has that name.
  for (auto* row : list.widget()->findChildren<QWidget*>(QStringLiteral("itemRow"))) {
    if (row->findChild<ElidedLabel*>(QStringLiteral("itemName"))->fullText() == QString::fromLatin1(name)) {
      return row->findChild<QCheckBox*>(QStringLiteral("itemToggle"));
    }
  }
  return nullptr;
}

// The names of the rows a screen reader finds below `parent`, in the order it reads them.
QStringList accessibleRowNames(QAccessibleInterface* parent) {
  QStringList names;
  for (int i = 0; i < parent->childCount(); ++i) {
    auto* child = parent->child(i);
    // Only ListItem children are collected, but every child is walked, so rows nested inside cards
    // are still found in reading order.
    if (child->role() == QAccessible::ListItem) names.append(child->text(QAccessible::Name));
    names += accessibleRowNames(child);
  }
  return names;
}

class CleanListViewTest : public ::testing::Test {
 protected:
  CleanListViewTest() {
    list.resize(700, 900);
    // These sizes give caches 6 + 12 = 18 MB, browser data 9 MB and logs 3 MB, so the card order
    // differs from the order the items are given in.
    list.setItems({item("editor.log", CleanCategory::userLogs, 3'000'000),
                   item("Cache.db", CleanCategory::userCaches, 6'000'000),
                   item("data_1", CleanCategory::browserData, 9'000'000),
                   item("artwork.cache", CleanCategory::userCaches, 12'000'000)});
    list.show();
    // Runs the pending show and layout events so the cards exist and have positions before any
    // test reads them.
    processEvents();
  }
  CleanListView list;
};

TEST_F(CleanListViewTest, ShowsOneCardPerCategoryWithItsCountTotalAndWarningAndItsRowsLargestFirst) {
  const auto shown = cards(list);
  ASSERT_EQ(shown.size(), 3);
  // Top to bottom: App Caches (18 MB), Browser Caches (9 MB), Logs (3 MB).
  EXPECT_EQ(shown[0]->property("category").toString(), QStringLiteral("App Caches"));
  EXPECT_EQ(shown[1]->property("category").toString(), QStringLiteral("Browser Caches"));
  EXPECT_EQ(shown[2]->property("category").toString(), QStringLiteral("Logs"));
  // The y comparisons confirm that the on-screen order matches the order findChildren returned.
  EXPECT_LT(shown[0]->y(), shown[1]->y());
  EXPECT_LT(shown[1]->y(), shown[2]->y());

  auto* caches = shown[0];
  EXPECT_EQ(text(caches, "categoryCount"), QStringLiteral("(2)"));
  EXPECT_EQ(text(caches, "categoryTotal"), QStringLiteral("18 MB"));
  const auto rows = caches->findChildren<ElidedLabel*>(QStringLiteral("itemName"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->fullText(), QStringLiteral("artwork.cache"));
  EXPECT_EQ(rows[1]->fullText(), QStringLiteral("Cache.db"));
  // Only the first size label is checked: 12 MB for artwork.cache, the larger row, which comes
  // first.
  EXPECT_EQ(caches->findChildren<QLabel*>(QStringLiteral("itemSize"))[0]->text(), QStringLiteral("12 MB"));
  // Each row explains itself by its own name and the card's category.
  const auto why = caches->findChildren<WhyIsThisHereButton*>();
  ASSERT_EQ(why.size(), 2);
  EXPECT_EQ(why[0]->itemName(), QStringLiteral("artwork.cache"));
  EXPECT_EQ(why[0]->category(), CleanCategory::userCaches);

  // Only the categories with a rebuild warning show one.
  EXPECT_EQ(caches->findChild<QWidget*>(QStringLiteral("categoryWarning")), nullptr);
  EXPECT_EQ(shown[2]->findChild<QWidget*>(QStringLiteral("categoryWarning")), nullptr);
  // Of the three cards, only Browser Caches is expected to carry a warning.
  ASSERT_NE(shown[1]->findChild<QWidget*>(QStringLiteral("categoryWarning")), nullptr);
  // It names where passwords are kept here.
  EXPECT_EQ(text(shown[1], "categoryWarningText").toStdString(),
            adaptToPlatform(*engine::rebuildWarning(CleanCategory::browserData)));
  EXPECT_TRUE(text(shown[1], "categoryWarningText").contains(QStringLiteral("keyring")));
}

// Rows of a Linux home whose last components repeat or say nothing of whose they are: each row
// reads differently, and its full path is on the name's tooltip and in its "Why is this here?" note.
TEST_F(CleanListViewTest, RowsThatWouldReadAlikeSayWhereAndTheirFullPathIsOneHoverOrClickAway) {
  // Each pair is a full path and the name its row should show. The › separator puts a parent
  // component before the last one wherever the last component alone would read alike or say
  // nothing.
  const std::vector<std::pair<const char*, const char*>> rows{
      {"/home/u/.cache/google-chrome/Default", "google-chrome \u203a Default"},
      {"/home/u/.cache/chromium/Default", "chromium \u203a Default"},
      {"/home/u/.var/app/org.gnome.Maps/cache", "org.gnome.Maps \u203a cache"},
      {"/home/u/snap/firefox/common/.cache", "firefox \u203a common cache"},
      {"/home/u/.local/state/foo/logs", "foo \u203a logs"},
      {"/home/u/.local/state/bar/logs", "bar \u203a logs"},
      {"/home/u/.cache/thumbnails", "thumbnails"},
  };
  std::vector<CleanableItem> items;
  for (const auto& [path, name] : rows) items.emplace_back(path, CleanCategory::userCaches, 1'000'000);
  list.setItems(items);
  processEvents();

  // Keyed by the tooltip, which holds the full path, so the check does not depend on row order.
  std::map<QString, QString> shown;  // full path -> name
  for (auto* row : list.widget()->findChildren<QWidget*>(QStringLiteral("itemRow"))) {
    const auto* name = row->findChild<ElidedLabel*>(QStringLiteral("itemName"));
    EXPECT_EQ(row->findChild<WhyIsThisHereButton*>()->itemName(), name->fullText());
    EXPECT_EQ(row->findChild<WhyIsThisHereButton*>()->location(), name->toolTip());
    shown[name->toolTip()] = name->fullText();
  }
  std::map<QString, QString> expected;
  for (const auto& [path, name] : rows) expected[QString::fromUtf8(path)] = QString::fromUtf8(name);
  EXPECT_EQ(shown, expected);

  auto* why = list.widget()->findChildren<WhyIsThisHereButton*>().front();
  QTest::mouseClick(why, Qt::LeftButton);
  ASSERT_TRUE(why->isShowingExplanation());
  auto where = why->popup()->findChild<QLabel*>(QStringLiteral("whyLocation"))->text();
  // Zero-width spaces (U+200B) are stripped from the popup's location text before it is compared
  // with the plain path.
  EXPECT_EQ(where.remove(QChar(0x200b)), why->location());
  why->popup()->close();
}

TEST_F(CleanListViewTest, ACategoryIsNamedForWhatStandsForItHere) {
  // The category is expected to show under the name Build Caches, with a rebuild warning of its
  // own.
  list.setItems({item("ccache", CleanCategory::xcodeDerivedData, 5'000'000)});
  processEvents();
  const auto shown = cards(list);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(text(shown[0], "categoryName"), QStringLiteral("Build Caches"));
  EXPECT_EQ(text(shown[0], "categoryWarningText"),
            QStringLiteral("Your next build will be a full rebuild instead of incremental \u2014 expect it to take "
                           "noticeably longer."));
}

TEST_F(CleanListViewTest, AHeaderClosesAndOpensItsCardKeepingTheWarningTicksAndTheChoiceAcrossNewItems) {
  auto* browser = card(list, "Browser Caches");
  // Clicking the header collapses only this card: its rows hide and its warning stays visible.
  QTest::mouseClick(browser->findChild<QWidget*>(QStringLiteral("categoryHeader")), Qt::LeftButton);
  processEvents();
  EXPECT_EQ(list.collapsedCategories(), std::set<CleanCategory>{CleanCategory::browserData});
  EXPECT_FALSE(browser->findChild<QWidget*>(QStringLiteral("categoryRows"))->isVisible());
  EXPECT_TRUE(browser->findChild<QWidget*>(QStringLiteral("categoryWarning"))->isVisible());
  for (const auto& item : list.items()) EXPECT_TRUE(item.isSelected) << "closing a card ticks nothing off";

  // New items (a rescan) keep the card closed.
  list.setItems({item("data_2", CleanCategory::browserData, 1), item("x.log", CleanCategory::userLogs, 2)});
  // The collapsed set is kept by category, so after new items the Browser Caches card comes up
  // closed while Logs stays open. The card is looked up again rather than reusing the earlier
  // pointer.
  processEvents();
  browser = card(list, "Browser Caches");
  EXPECT_FALSE(browser->findChild<QWidget*>(QStringLiteral("categoryRows"))->isVisible());
  EXPECT_TRUE(card(list, "Logs")->findChild<QWidget*>(QStringLiteral("categoryRows"))->isVisible());
  QTest::mouseClick(browser->findChild<QWidget*>(QStringLiteral("categoryHeader")), Qt::LeftButton);
  processEvents();
  EXPECT_TRUE(browser->findChild<QWidget*>(QStringLiteral("categoryRows"))->isVisible());
  EXPECT_TRUE(list.collapsedCategories().empty());
}

TEST_F(CleanListViewTest, TickingARowOrClickingItsNameChangesOnlyThatItemAndIsAnnounced) {
  QSignalSpy changed(&list, &CleanListView::selectionChanged);
  // Unticking one row emits selectionChanged once and leaves every other item ticked.
  auto* toggle = toggleOf(list, "Cache.db");
  ASSERT_NE(toggle, nullptr);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(changed.count(), 1);
  for (const auto& item : list.items()) EXPECT_EQ(item.isSelected, item.name() != "Cache.db") << item.name();

  // A click on the name ticks it again, as a click on a tick box's label does.
  auto* row = toggle->parentWidget();
  QTest::mouseClick(row->findChild<ElidedLabel*>(QStringLiteral("itemName")), Qt::LeftButton);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(toggle->isChecked());
  for (const auto& item : list.items()) EXPECT_TRUE(item.isSelected);
  // The Why button of the row only explains.
  QTest::mouseClick(row->findChild<WhyIsThisHereButton*>(), Qt::LeftButton);
  // The count stays at 2, so the Why button changes no tick.
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(CleanListViewTest, AScreenReaderFindsAListUnderItsNameWithARowPerItemNamedInFullHoweverNarrow) {
  list.setAccessibleName(QStringLiteral("Smart Clean"));
  // At 160 pixels wide the long name must be shortened on screen, which the assertion further down
  // requires.
  list.resize(160, 900);
  processEvents();
  auto* reader = QAccessible::queryAccessibleInterface(&list);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::List);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Smart Clean"));
  // Rows are read card by card, largest first within each card: the two caches, then browser data,
  // then logs.
  EXPECT_EQ(accessibleRowNames(reader), (QStringList{QStringLiteral("artwork.cache"), QStringLiteral("Cache.db"),
                                                     QStringLiteral("data_1"), QStringLiteral("editor.log")}));
  // After its name a row says its size and where the item lies.
  EXPECT_EQ(morvantide::testing::readRows(&list).front().description, QStringLiteral("12 MB, /home/u/artwork.cache"));
  // The name is shortened on screen, never for the reader.
  auto* name = toggleOf(list, "artwork.cache")->parentWidget()->findChild<ElidedLabel*>(QStringLiteral("itemName"));
  ASSERT_NE(name->text(), name->fullText());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Name), QStringLiteral("artwork.cache"));
}

}  // namespace
}  // namespace morvantide::app

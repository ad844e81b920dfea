#include "app/kit/application_style.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/kit/confirmation_dialog.h"
#include "app/kit/file_chooser.h"
#include "app/kit/icon_registry.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace morvantide::app {
namespace {

QPalette darkPalette() {
  QPalette palette;
  const QColor window(36, 36, 40), base(28, 28, 31), text(232, 232, 235);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(48, 48, 53));
  palette.setColor(QPalette::ButtonText, text);
  return palette;
}

// The strongest difference in lightness from the window colour along the middle row of an
// unchecked box's indicator: only its frame can make it large.
double frameContrast(QStyle& style, const QPalette& palette) {
  QCheckBox box(QStringLiteral("Show serial number"));
  box.setStyle(&style);
  box.setPalette(palette);
  box.resize(box.sizeHint());
  const QImage image = box.grab().toImage();
  QStyleOptionButton option;
  option.initFrom(&box);
  const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
  const double window = palette.color(QPalette::Window).lightnessF();
  double strongest = 0;
  for (int x = indicator.left(); x <= indicator.right(); ++x) {
    const double lightness = image.pixelColor(x, indicator.center().y()).lightnessF();
    strongest = std::max(strongest, std::abs(lightness - window));
  }
  return strongest;
}

TEST(ApplicationStyle, UncheckedBoxShowsItsFrameInBothAppearances) {
  ApplicationStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const auto& [name, palette] : {std::pair{"light", style.standardPalette()}, std::pair{"dark", darkPalette()}}) {
    EXPECT_GT(frameContrast(style, palette), 0.25) << name;
  }
}

// Standard icons are loaded when first drawn: each is still the base style's picture, at every
// size and for the option it was asked with, and one the base style has not stays null.
TEST(ApplicationStyle, StandardIconsDrawAsTheBaseStyleDrawsThem) {
  ApplicationStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TrashIcon,
                           QStyle::SP_DialogCloseButton, QStyle::SP_CustomBase}) {
    // Asked for without an option, and with one whose direction turns an arrow round.
    for (const QStyleOption* option : std::initializer_list<const QStyleOption*>{nullptr, &rightToLeft}) {
      const QIcon icon = style.standardIcon(which, option);
      const QIcon expected = base->standardIcon(which, option);
      EXPECT_EQ(icon.isNull(), expected.isNull()) << which;
      for (const int size : {16, 32, 48}) {
        EXPECT_TRUE(icon.pixmap(size).toImage() == expected.pixmap(size).toImage()) << which << " at " << size;
      }
    }
  }
  // The arrow does turn round: the test would otherwise not tell the option was kept.
  EXPECT_FALSE(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage() ==
               base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft).pixmap(16).toImage());
}

// An icon theme that draws every icon it has as a red square, set as the desktop's theme while
// it lives; the application style is the application's.
class GlaringDesktop {
 public:
  explicit GlaringDesktop(const std::vector<std::string>& names) {
    const auto theme = folder_.path() / "glaring";
    morvantide::testing::writeFile(theme / "index.theme",
                                   "[Icon Theme]\nName=Glaring\nDirectories=scalable\n\n"
                                   "[scalable]\nSize=32\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    for (const auto& name : names) {
      morvantide::testing::writeFile(theme / "scalable" / (name + ".svg"),
                                     "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
                                     "<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/></svg>");
    }
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QString::fromStdString(folder_.path().string()));
    QIcon::setThemeName(QStringLiteral("glaring"));
    QApplication::setStyle(new ApplicationStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  }
  ~GlaringDesktop() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QIcon::setThemeName(themeName_);
    QIcon::setThemeSearchPaths(searchPaths_);
  }
  GlaringDesktop(const GlaringDesktop&) = delete;
  GlaringDesktop& operator=(const GlaringDesktop&) = delete;

 private:
  morvantide::testing::TempDir folder_;
  QString themeName_ = QIcon::themeName();
  QStringList searchPaths_ = QIcon::themeSearchPaths();
};

// Whether `shown` is the window's own drawing of `symbol` at the same size.
bool isOwnSymbol(const QImage& shown, std::string_view symbol) {
  const QImage own = IconRegistry::icon(symbol).pixmap(shown.size()).toImage();
  return !shown.isNull() && shown.convertToFormat(QImage::Format_ARGB32) == own.convertToFormat(QImage::Format_ARGB32);
}

TEST(ApplicationStyle, AlertsAndTheFileChooserShowTheWindowsOwnSymbolsUnderAnyIconTheme) {
  const std::vector<std::pair<std::string, std::string_view>> chooserButtons{
      {"backButton", "chevron.backward"},        {"forwardButton", "chevron.forward"},
      {"toParentButton", "chevron.up"},          {"newFolderButton", "folder.badge.plus"},
      {"detailModeButton", "list.bullet.rectangle"}, {"listModeButton", "list.bullet"}};
  GlaringDesktop desktop({"dialog-warning", "dialog-question", "dialog-information", "dialog-error", "go-previous",
                          "go-next", "go-up", "folder-new", "view-list-details", "view-list-text", "dialog-ok",
                          "dialog-cancel", "dialog-ok-apply"});
  // The theme does answer for these names: a style that asked it would show its squares.
  ASSERT_FALSE(QIcon::fromTheme(QStringLiteral("dialog-warning")).isNull());

  QWidget screen;
  screen.show();
  for (const auto& [destructive, symbol] : {std::pair{true, "exclamationmark.triangle"},
                                            std::pair{false, "questionmark.bubble"}}) {
    QMessageBox* box = askToConfirm(&screen, {QStringLiteral("Shred 2 files?"), QStringLiteral("This cannot be undone."),
                                              {}, QStringLiteral("Shred"), destructive},
                                    [] {});
    morvantide::testing::processEvents();
    EXPECT_TRUE(isOwnSymbol(box->iconPixmap().toImage(), symbol)) << symbol;
    // Its buttons say what they do in words alone.
    for (const auto* button : box->findChildren<QAbstractButton*>()) {
      if (button->isVisible()) {
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
      }
    }
    box->close();
  }
  for (const auto& [kind, symbol] : {std::pair{QMessageBox::Information, "info.bubble"},
                                     std::pair{QMessageBox::Critical, "xmark.octagon.fill"}}) {
    QMessageBox box(kind, QStringLiteral("Title"), QStringLiteral("Text"));
    EXPECT_TRUE(isOwnSymbol(box.iconPixmap().toImage(), symbol)) << symbol;
  }

  DialogFileChooser chooser;
  chooser.chooseFilesToOpen(&screen, QStringLiteral("Choose Files"), "/", [](auto) {});
  morvantide::testing::processEvents();
  auto* dialog = screen.findChild<QFileDialog*>(QStringLiteral("fileChooser"));
  ASSERT_NE(dialog, nullptr);
  for (const auto& [name, symbol] : chooserButtons) {
    const auto* button = dialog->findChild<QToolButton*>(QString::fromStdString(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(isOwnSymbol(button->icon().pixmap(button->iconSize()).toImage(), symbol)) << name;
  }
  dialog->close();
  morvantide::testing::processEvents();
}

}  // namespace
}  // namespace morvantide::app
